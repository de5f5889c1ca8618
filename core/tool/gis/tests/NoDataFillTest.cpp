// Filling a DEM's no-data holes keeps the blocks around the holes only, reads
// as GDAL's fill of a whole in-memory copy would, and leaves the block cache
// within its bound on a raster larger than the cache; a no-data value that no
// pixel holds is dropped.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gdal_alg.h>
#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/gdal/terrain/GdalDatasetPtr.h"
#include "core/tool/gis/gdal/terrain/NoDataFill.h"
#include "core/tool/gis/gdal/terrain/PatchedRaster.h"
#include "testing/TempDir.h"

namespace {

using ZKSmartTool::GdalDatasetPtr;

constexpr int kSide = 512;
constexpr float kNoData = -9999.0f;
// Half the raster: two blocks, one of the copy and the source's block read into it.
constexpr GIntBig kCacheBytes = GIntBig(2) << 18;
constexpr std::size_t kBlockBytes = 256 * 256 * sizeof(float);

struct Hole
{
    int column;
    int row;
    int width;
    int height;
};

bool inHoles(const std::vector<Hole>& holes, int column, int row)
{
    for (const Hole& hole : holes)
        if (column >= hole.column && column < hole.column + hole.width && row >= hole.row &&
            row < hole.row + hole.height)
            return true;
    return false;
}

// A tiled kSide x kSide Float32 GeoTIFF, twice the test's block cache, with the holes as no data.
GdalDatasetPtr writeDem(const std::string& path, const std::vector<Hole>& holes)
{
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    const char* options[] = {"TILED=YES", nullptr};
    GdalDatasetPtr dataset(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        path.c_str(), kSide, kSide, 1, GDT_Float32, const_cast<char**>(options)));
    const double pixel = 1.0 / kSide;
    double gt[6] = {110.0, pixel, 0, 31.0, 0, -pixel};
    dataset->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset->SetSpatialRef(&srs);
    GDALRasterBand* band = dataset->GetRasterBand(1);
    band->SetNoDataValue(kNoData);
    std::vector<float> row(kSide);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            row[x] = inHoles(holes, x, y) ? kNoData : float(500 + 300 * std::sin(x * 0.01) * std::cos(y * 0.013));
        EXPECT_EQ(band->RasterIO(GF_Write, 0, y, kSide, 1, row.data(), kSide, 1, GDT_Float32, 0, 0, nullptr),
                  CE_None);
    }
    dataset->FlushCache();
    return dataset;
}

std::vector<float> readAll(GDALDataset* dataset)
{
    std::vector<float> values(std::size_t(kSide) * kSide);
    EXPECT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, kSide, kSide, values.data(), kSide, kSide,
                                                  GDT_Float32, 0, 0, nullptr),
              CE_None);
    return values;
}

// GDAL's fill of a whole in-memory copy, as the tiler's source once was.
std::vector<float> filledInMemory(GDALDataset* dem)
{
    GdalDatasetPtr copy(GetGDALDriverManager()->GetDriverByName("MEM")->CreateCopy("", dem, FALSE, nullptr, nullptr,
                                                                                  nullptr));
    EXPECT_EQ(GDALFillNodata(copy->GetRasterBand(1), nullptr, kSide, 0, 0, nullptr, nullptr, nullptr), CE_None);
    return readAll(copy.get());
}

// GDAL's block cache held to kCacheBytes while the object lives.
class SmallCache
{
public:
    SmallCache() : m_before(GDALGetCacheMax64()) { GDALSetCacheMax64(kCacheBytes); }
    ~SmallCache() { GDALSetCacheMax64(m_before); }

private:
    GIntBig m_before;
};

struct FillCase
{
    const char* name;
    std::vector<Hole> holes;
    // Blocks of 256 x 256 whose pixels the fill changes.
    std::size_t changedBlocks;
    bool noDataLeft;
};

TEST(NoDataFill, KeepsOnlyTheBlocksAroundTheHolesAndReadsAsAFilledWholeCopy)
{
    const FillCase cases[] = {
        {"a hole inside one block", {{100, 100, 40, 40}}, 1, false},
        {"a hole across two blocks and one at the raster's edge", {{240, 100, 40, 30}, {0, 400, 20, 112}}, 3, false},
        {"no data anywhere, so nothing to fill from", {{0, 0, kSide, kSide}}, 0, true},
    };
    for (const FillCase& fill : cases) {
        SCOPED_TRACE(fill.name);
        TempDir dir;
        writeDem(dir.file("dem.tif"), fill.holes);
        GdalDatasetPtr dem(GDALDataset::Open(dir.file("dem.tif").c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY));
        ASSERT_NE(dem, nullptr);
        const std::vector<float> expected = filledInMemory(dem.get());

        const SmallCache cache;
        GdalDatasetPtr filled(ctb::FilledNoDataCopy(dem.get()));
        ASSERT_NE(filled, nullptr);
        const auto* patched = dynamic_cast<const ctb::PatchedRaster*>(filled.get());
        ASSERT_NE(patched, nullptr);
        EXPECT_EQ(patched->KeptBytes(), fill.changedBlocks * kBlockBytes);

        const std::vector<float> values = readAll(filled.get());
        EXPECT_LT(GDALGetCacheUsed64(), GIntBig(values.size() * sizeof(float)));
        EXPECT_EQ(std::memcmp(values.data(), expected.data(), values.size() * sizeof(float)), 0);
        // A read in another type goes through the blocks instead: the same heights.
        std::vector<double> window(300 * 300);
        ASSERT_EQ(filled->GetRasterBand(1)->RasterIO(GF_Read, 100, 100, 300, 300, window.data(), 300, 300, GDT_Float64,
                                                     0, 0, nullptr),
                  CE_None);
        for (int row = 0; row < 300; ++row)
            for (int column = 0; column < 300; ++column)
                ASSERT_EQ(window[std::size_t(row) * 300 + column],
                          double(expected[std::size_t(row + 100) * kSide + column + 100]));
        int hasNoData = FALSE;
        const double noData = filled->GetRasterBand(1)->GetNoDataValue(&hasNoData);
        EXPECT_EQ(hasNoData != FALSE, fill.noDataLeft);
        if (fill.noDataLeft)
            EXPECT_EQ(noData, kNoData);
    }
}

TEST(NoDataFill, AFloatRasterWithoutHolesReadsAsItIsWithoutItsUnusedNoDataValue)
{
    TempDir dir;
    GdalDatasetPtr dem = writeDem(dir.file("dem.tif"), {});
    GdalDatasetPtr filled(ctb::FilledNoDataCopy(dem.get()));
    const auto* patched = dynamic_cast<const ctb::PatchedRaster*>(filled.get());
    ASSERT_NE(patched, nullptr);
    EXPECT_EQ(patched->KeptBytes(), 0u);
    int hasNoData = TRUE;
    filled->GetRasterBand(1)->GetNoDataValue(&hasNoData);
    EXPECT_FALSE(hasNoData);
    const std::vector<float> values = readAll(filled.get());
    const std::vector<float> expected = readAll(dem.get());
    EXPECT_EQ(std::memcmp(values.data(), expected.data(), values.size() * sizeof(float)), 0);

    // Averages of a band of another type differ from Float32's: it stays as it is.
    GdalDatasetPtr integers(GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 64, 64, 1, GDT_Int16, nullptr));
    integers->GetRasterBand(1)->SetNoDataValue(-32768);
    EXPECT_EQ(ctb::FilledNoDataCopy(integers.get()), nullptr);

    dem->GetRasterBand(1)->DeleteNoDataValue();
    EXPECT_EQ(ctb::FilledNoDataCopy(dem.get()), nullptr);
}

}  // namespace
