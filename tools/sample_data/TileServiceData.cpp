/*
 * Builds the data folder of a local tile service: PNG images for the map layers and a terrain
 * tiled from a computed height grid. WriteData drives it: it registers the GDAL drivers, writes
 * the images, writes the DEM as a GeoTIFF into scratch and hands that file to the terrain tiler.
 * Each step reports by a string, empty on success, and the first failure ends the chain. Seed
 * names the same folders and images, so its text and WriteData's paths have to change together.
 */
#include "tools/sample_data/TileServiceData.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/tool/gis/terrain/IZKTLCesiumTerMgr.h"

namespace ZKSmartDB::testing::tiles {

namespace fs = std::filesystem;

// The order is that of the index worked out in WriteData. A const array is local to its file by
// default; the extern declaration in the header makes this one visible outside.
const int kQuadrantColours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}};

namespace {

constexpr int kDemCells = 129;
constexpr int kImageSize = 256;

std::string WriteDem(const std::string& path)
{
    GDALDataset* dataset = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        path.c_str(), kDemCells, kDemCells, 1, GDT_Float32, nullptr);
    if (!dataset)
        return "the DEM " + path + " cannot be created";
    const double cell = kSide / kDemCells;
    // The origin is the north-west corner and the y step is negative, so row 0 is the
    // northernmost. Heights belong to cell centres: the first is near 116.0039, 39.9961, where
    // DemHeight gives about 1103.9.
    double geoTransform[6] = {kWest, cell, 0, kSouth + kSide, 0, -cell};
    dataset->SetGeoTransform(geoTransform);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset->SetSpatialRef(&srs);
    std::vector<float> heights(kDemCells * kDemCells);
    for (int row = 0; row < kDemCells; ++row)
        for (int column = 0; column < kDemCells; ++column)
            heights[row * kDemCells + column] =
                float(DemHeight(kWest + (column + 0.5) * cell, kSouth + kSide - (row + 0.5) * cell));
    const CPLErr written = dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kDemCells, kDemCells, heights.data(),
                                                               kDemCells, kDemCells, GDT_Float32, 0, 0, nullptr);
    // GDAL may keep written blocks in its cache until the close, and the tiler opens this file by
    // path afterwards.
    GDALClose(dataset);
    return written == CE_None ? std::string() : "the DEM heights cannot be written";
}

// A three-channel PNG; colour gives each pixel's value in a band (1 to 3).
std::string WritePng(const fs::path& path, const std::function<GByte(int band, int x, int y)>& colour)
{
    fs::create_directories(path.parent_path());
    // GDAL's PNG driver can only copy an existing dataset, so the bands are filled in memory
    // first, and that dataset stays open until the copy is made.
    GDALDataset* memory =
        GetGDALDriverManager()->GetDriverByName("MEM")->Create("", kImageSize, kImageSize, 3, GDT_Byte, nullptr);
    if (!memory)
        return "no memory image";
    std::vector<GByte> values(kImageSize * kImageSize);
    for (int band = 1; band <= 3; ++band) {
        for (int y = 0; y < kImageSize; ++y)
            for (int x = 0; x < kImageSize; ++x)
                values[y * kImageSize + x] = colour(band, x, y);
        if (memory->GetRasterBand(band)->RasterIO(GF_Write, 0, 0, kImageSize, kImageSize, values.data(), kImageSize,
                                                  kImageSize, GDT_Byte, 0, 0, nullptr) != CE_None) {
            GDALClose(memory);
            return "no memory image";
        }
    }
    GDALDataset* png = GetGDALDriverManager()->GetDriverByName("PNG")->CreateCopy(path.string().c_str(), memory,
                                                                                   FALSE, nullptr, nullptr, nullptr);
    GDALClose(memory);
    if (!png)
        return "the image " + path.string() + " cannot be written";
    GDALClose(png);
    return std::string();
}

}  // namespace

double DemHeight(double lon, double lat)
{
    // The corners are 100 south-west, 2100 south-east, 1100 north-west and 3100 north-east; the
    // unequal slopes tell the axes apart.
    return 100.0 + 2000.0 * (lon - kWest) + 1000.0 * (lat - kSouth);
}

std::string Seed()
{
    return R"({"wmts": [
        {"identifier": "city", "dir": "city", "set": "EPSG:4326", "format": "image/png", "maxLevel": 18,
         "bbox": [115.9, 38.9, 117.1, 40.1], "fill": "fill.png"},
        {"identifier": "quads", "dir": "quads", "set": "EPSG:4326", "format": "image/png", "maxLevel": 18,
         "bbox": [115.9, 38.9, 117.1, 40.1], "fill": "quads.png"},
        {"identifier": "merc", "dir": "city", "set": "EPSG:3857", "format": "image/png", "maxLevel": 18,
         "bbox": [115.9, 38.9, 117.1, 40.1], "fill": "fill.png"}]})";
}

std::string WriteData(const fs::path& dataFolder, const fs::path& scratch)
{
    // GetDriverByName finds only registered drivers, so this precedes both writers.
    GDALAllRegister();
    const fs::path wmts = dataFolder / "gis" / "wmts";
    std::string failure = WritePng(wmts / "city" / "fill.png", [](int band, int, int) { return GByte(band * 60); });
    if (failure.empty())
        failure = WritePng(wmts / "quads" / "quads.png", [](int band, int x, int y) {
            const int half = kImageSize / 2;
            // y counts down from the top. Pixel (200, 10) gives 0 + 1, green, so its band 2 is
            // 255.
            return GByte(kQuadrantColours[(y < half ? 0 : 2) + (x < half ? 0 : 1)][band - 1]);
        });
    // WriteDem makes no folder, unlike WritePng, so scratch has to exist.
    const fs::path dem = scratch / "dem.tif";
    if (failure.empty())
        failure = WriteDem(dem.string());
    if (!failure.empty())
        return failure;
    std::unique_ptr<ZKSmartTool::IZKTLCesiumTerMgr> tiler(ZKSmartTool::CreateCesiumTerMgr());
    if (!tiler->CvtDemFile(dem.wstring(), (dataFolder / "gis" / "terrain" / "dem").wstring(), nullptr))
        return "the terrain tiler failed on " + dem.string();
    return std::string();
}

}  // namespace ZKSmartDB::testing::tiles
