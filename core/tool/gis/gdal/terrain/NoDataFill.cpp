#include "core/tool/gis/gdal/terrain/NoDataFill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <cpl_conv.h>
#include <gdal_alg.h>

#include "core/tool/gis/gdal/terrain/PatchedRaster.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"

namespace ctb {
namespace {

constexpr int kRowsPerRead = 256;

// Calls `rows(first, count, values)` for the band's rows in runs, as floats;
// stops when it returns false. The band's blocks leave the cache run by run:
// the raster is read once.
template <typename Rows>
void readRuns(GDALRasterBand* band, Rows&& rows)
{
    const int width = band->GetXSize();
    const int height = band->GetYSize();
    std::vector<float> values;
    for (int first = 0; first < height; first += kRowsPerRead) {
        const int count = std::min(kRowsPerRead, height - first);
        values.resize(std::size_t(width) * count);
        if (band->RasterIO(GF_Read, 0, first, width, count, values.data(), width, count, GDT_Float32, 0, 0,
                           nullptr) != CE_None)
            throw CTBException("Could not read heights from raster");
        band->FlushCache();
        if (!rows(first, count, values))
            return;
    }
}

bool holdsValue(GDALRasterBand* band, double value)
{
    const auto matches = [value](float sample) {
        return std::isnan(value) ? std::isnan(sample) : sample == static_cast<float>(value);
    };
    bool found = false;
    readRuns(band, [&](int, int, const std::vector<float>& values) {
        found = std::any_of(values.begin(), values.end(), matches);
        return !found;
    });
    return found;
}

// A folder of this user's own in the temporary folder, removed with what it
// holds when the object goes; GDAL's fill puts its work rasters there, not
// into the current folder.
class WorkFolder
{
public:
    WorkFolder()
    {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "zk-fill-XXXXXX").string();
        if (!error && ::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~WorkFolder()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// GDAL's folder for temporary files on this thread while the object lives.
class ThreadTempFolder
{
public:
    explicit ThreadTempFolder(const std::string& folder)
    {
        if (const char* before = CPLGetThreadLocalConfigOption("CPL_TMPDIR", nullptr))
            m_before = before;
        CPLSetThreadLocalConfigOption("CPL_TMPDIR", folder.c_str());
    }
    ~ThreadTempFolder() { CPLSetThreadLocalConfigOption("CPL_TMPDIR", m_before ? m_before->c_str() : nullptr); }
    ThreadTempFolder(const ThreadTempFolder&) = delete;
    ThreadTempFolder& operator=(const ThreadTempFolder&) = delete;

private:
    std::optional<std::string> m_before;
};

}  // namespace

GDALDataset* FilledNoDataCopy(GDALDataset* dataset)
{
    if (dataset->GetRasterCount() == 0)
        return nullptr;
    GDALRasterBand* band = dataset->GetRasterBand(1);
    int hasNoData = FALSE;
    const double noData = band->GetNoDataValue(&hasNoData);
    if (!hasNoData)
        return nullptr;
    if (!holdsValue(band, noData)) {
        // A no-data value that no pixel holds would only make every read build
        // a mask; a band of another type keeps it, as averages of its own type
        // differ from those of Float32.
        if (band->GetRasterDataType() != GDT_Float32)
            return nullptr;
        auto unchanged = std::make_unique<PatchedRaster>(dataset);
        unchanged->EndWrites();
        return unchanged.release();
    }
    auto filled = std::make_unique<PatchedRaster>(dataset);
    GDALRasterBand* target = filled->GetRasterBand(1);
    // A search as far as the raster reaches, so that every hole is filled from its rim.
    const double reach = std::max(dataset->GetRasterXSize(), dataset->GetRasterYSize());
    const WorkFolder work;
    if (work.Path().empty())
        throw CTBException("Could not make a private temporary folder to fill the raster's no-data holes");
    const ThreadTempFolder temporary(work.Path());
    // The holes are those of the source; the copy reads as the source until filled.
    if (GDALFillNodata(target, band->GetMaskBand(), reach, 0, 0, nullptr, nullptr, nullptr) != CE_None ||
        filled->EndWrites() != CE_None)
        throw CTBException("Could not fill the raster's no-data holes");
    // Without a no-data value left, reads of the copy need no mask.
    if (holdsValue(target, noData))
        filled->SetNoData(noData);
    return filled.release();
}

}  // namespace ctb
