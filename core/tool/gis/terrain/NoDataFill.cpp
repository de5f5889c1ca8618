/*
 * Makes a float copy of a raster's first band with its no-data holes filled, or returns null when
 * there is nothing to fill. The band is first scanned for a no-data pixel; only if one is found is
 * an in-memory dataset made, loaded by a second pass and handed to GDAL's fill. Both passes share
 * one reader that works in runs of rows. Failures are thrown as CTBException.
 */
#include "core/tool/gis/terrain/NoDataFill.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gdal_alg.h>

#include "core/tool/gis/terrain/GdalDatasetPtr.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"

namespace ctb {
namespace {

constexpr int kRowsPerRead = 256;

// Calls `rows(first, count, values)` for the band's rows in runs, as floats;
// stops when it returns false.
template <typename Rows>
void readRuns(GDALRasterBand* band, Rows&& rows)
{
    const int width = band->GetXSize();
    const int height = band->GetYSize();
    std::vector<float> values;
    for (int first = 0; first < height; first += kRowsPerRead) {
        const int count = std::min(kRowsPerRead, height - first);
        // The last run may be shorter: 600 rows are read as 256, 256 and 88.
        values.resize(std::size_t(width) * count);
        if (band->RasterIO(GF_Read, 0, first, width, count, values.data(), width, count, GDT_Float32, 0, 0,
                           nullptr) != CE_None)
            throw CTBException("Could not read heights from raster");
        if (!rows(first, count, values))
            return;
    }
}

bool holdsValue(GDALRasterBand* band, double value)
{
    const auto matches = [value](float sample) {
        // NaN never equals itself, so it needs its own test. Other values are narrowed to float
        // because the samples were: -9999.9 as a double would match no sample.
        return std::isnan(value) ? std::isnan(sample) : sample == static_cast<float>(value);
    };
    bool found = false;
    readRuns(band, [&](int, int, const std::vector<float>& values) {
        // Returning false once a match is found ends the scan without reading the rest of the
        // band.
        found = std::any_of(values.begin(), values.end(), matches);
        return !found;
    });
    return found;
}

}  // namespace

GDALDataset* FilledNoDataCopy(GDALDataset* dataset)
{
    if (dataset->GetRasterCount() == 0)
        return nullptr;
    GDALRasterBand* band = dataset->GetRasterBand(1);
    int hasNoData = FALSE;
    const double noData = band->GetNoDataValue(&hasNoData);
    if (!hasNoData || !holdsValue(band, noData))
        return nullptr;

    const int width = dataset->GetRasterXSize();
    const int height = dataset->GetRasterYSize();
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    ZKSmartTool::GdalDatasetPtr copy(
        memory == nullptr ? nullptr : memory->Create("", width, height, 1, GDT_Float32, nullptr));
    if (!copy)
        throw CTBException("Could not make an in-memory copy of the raster to fill its no-data holes");
    double gt[6];
    if (dataset->GetGeoTransform(gt) == CE_None)
        copy->SetGeoTransform(gt);
    copy->SetProjection(dataset->GetProjectionRef());
    GDALRasterBand* target = copy->GetRasterBand(1);
    // Must be set before the fill: with no mask band passed, GDAL finds the holes by the target's
    // own no-data value.
    target->SetNoDataValue(noData);
    readRuns(band, [&](int first, int count, std::vector<float>& values) {
        if (target->RasterIO(GF_Write, 0, first, width, count, values.data(), width, count, GDT_Float32, 0, 0,
                             nullptr) != CE_None)
            throw CTBException("Could not copy the raster to fill its no-data holes");
        return true;
    });
    // A search as far as the raster reaches, so that every hole is filled from its rim.
    const double reach = std::max(width, height);
    if (GDALFillNodata(target, nullptr, reach, 0, 0, nullptr, nullptr, nullptr) != CE_None)
        throw CTBException("Could not fill the raster's no-data holes");
    // Ownership passes to the caller only here, after the last step that can throw.
    return copy.release();
}

}  // namespace ctb
