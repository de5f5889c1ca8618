// Tiles of every kind the terrain builds write, read back by an independent
// decoder (npm @here/quantized-mesh-decoder, installed into the build tree on
// first use).

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/terrain/MeshTiler.h"
#include "testing/ExternalProgram.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Installs the decoder once for all test programs; false with the reason when it cannot.
bool ensureDecoder(const fs::path& log, std::string& reason)
{
    return ensureNpmPackage(QM_DECODER_DIR, "@here/quantized-mesh-decoder@1.2.8", log, reason);
}

// A 129 x 129 DEM in EPSG:4326 of a hill over (20, 40)-(20.5, 40.5).
struct DatasetCloser
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
std::unique_ptr<GDALDataset, DatasetCloser> hillDem()
{
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    std::unique_ptr<GDALDataset, DatasetCloser> dataset(
        GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 129, 129, 1, GDT_Float32, nullptr));
    double gt[6] = {20.0, 0.5 / 129, 0, 40.5, 0, -0.5 / 129};
    dataset->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset->SetSpatialRef(&srs);
    std::vector<float> heights(129 * 129);
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 129; ++x)
            heights[y * 129 + x] = float(800 * std::exp(-((x - 50) * (x - 50) + (y - 70) * (y - 70)) / 900.0));
    EXPECT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, 129, 129, heights.data(), 129, 129, GDT_Float32, 0,
                                                  0, nullptr),
              CE_None);
    return dataset;
}

}  // namespace

TEST(QuantizedMeshDecoder, ReadsEveryKindOfTileAsAWholeSquare)
{
    TempDir dir;
    const fs::path log = dir.path() / "decoder.log";
    std::string reason;
    ASSERT_TRUE(ensureDecoder(log, reason)) << reason;

    const ctb::TileGrid grid = ctb::TileGrid::GlobalGeodetic();
    std::vector<std::unique_ptr<ctb::MeshTile>> tiles;
    // Flat root tile, flat and hilly tiles with a margin, DEM tiles.
    tiles.push_back(ctb::MeshTiler::CreateMeshFromHeights(grid, ctb::TileCoordinate(0, 1, 0),
                                                          std::vector<float>(129 * 129, 0.0f)));
    std::vector<float> hill(129 * 129);
    for (int i = 0; i < 129 * 129; ++i)
        hill[i] = float(5000 + 300 * std::exp(-((i % 129 - 70) * (i % 129 - 70) + (i / 129 - 60) * (i / 129 - 60)) /
                                             200.0));
    tiles.push_back(ctb::MeshTiler::CreateMeshWithMargin(grid, ctb::TileCoordinate(10, 1200, 700), hill));
    tiles.push_back(ctb::MeshTiler::CreateMeshWithMargin(grid, ctb::TileCoordinate(10, 1200, 701),
                                                         std::vector<float>(129 * 129, 250.0f)));
    const auto dem = hillDem();
    ctb::MeshTiler tiler(dem.get(), grid);
    tiles.push_back(tiler.CreateMeshTile(ctb::TileCoordinate(9, 540, 312)));
    tiles.push_back(tiler.CreateMeshTile(ctb::TileCoordinate(10, 1081, 625)));

    std::vector<std::string> arguments = {"node", QM_CHECK_SCRIPT, QM_DECODER_DIR};
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::string name = "tile" + std::to_string(i) + ".terrain";
        tiles[i]->WriteQuantizedMesh((dir.path() / name).string());
        arguments.push_back((dir.path() / name).string());
        expected.push_back("{\"file\":\"" + name + "\",\"vertices\":" + std::to_string(tiles[i]->vertices.size()) +
                           ",\"triangles\":" + std::to_string(tiles[i]->indices.size() / 3) + ",");
    }
    EXPECT_EQ(runProgram(arguments, log), 0) << fileText(log);
    const std::string report = fileText(log);
    for (const std::string& line : expected)
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}
