// Tiles of every kind the terrain builds write, and the edges of neighbouring
// tiles of a projected DEM, read back by an independent decoder (npm
// @here/quantized-mesh-decoder, installed into the build tree on first use).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"
#include "core/tool/gis/gdal/terrain/MeshTiler.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"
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

// A GeoTIFF of 64 x 64 pixels of 100 m in UTM zone 50 north, near 39.7 N
// 119.3 E, east of the zone's meridian so that its footprint is turned in the
// geographic grid; heights rise eastward from 300 m to 760 m.
void writeUtmSlope(const fs::path& path)
{
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    constexpr int size = 64;
    std::unique_ptr<GDALDataset, DatasetCloser> dataset(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        path.string().c_str(), size, size, 1, GDT_Float32, nullptr));
    ASSERT_NE(dataset, nullptr);
    double gt[6] = {700000, 100, 0, 4400000, 0, -100};
    dataset->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(32650);
    dataset->SetSpatialRef(&srs);
    std::vector<float> heights(size * size);
    for (int row = 0; row < size; ++row)
        for (int column = 0; column < size; ++column)
            heights[row * size + column] = float(300 + 460 * (column + 0.5) / size);
    ASSERT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, size, size, heights.data(), size, size,
                                                  GDT_Float32, 0, 0, nullptr),
              CE_None);
}

// The vertices on a decoded tile's edges, in degrees and metres.
struct EdgeVertex
{
    double lon;
    double lat;
    double height;
};

struct DecodedTile
{
    int level = 0;
    long x = 0;
    long y = 0;
    std::vector<EdgeVertex> edges;
};

// Every tile below the roots of a terrain folder, its edges read by the decoder.
std::vector<DecodedTile> decodeEdges(const fs::path& folder, const fs::path& work)
{
    std::vector<std::string> arguments = {"node", QM_EDGES_SCRIPT, QM_DECODER_DIR};
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".terrain" && entry.path().parent_path().parent_path().filename() != "0")
            arguments.push_back(entry.path().string());
    const fs::path out = work / "edges.json";
    const fs::path err = work / "edges.err";
    EXPECT_EQ(runProgram(arguments, out, err), 0) << fileText(err);
    std::vector<DecodedTile> tiles;
    std::istringstream lines(fileText(out));
    for (std::string line; std::getline(lines, line);) {
        ZKSmartTool::CZKTLJson parsed;
        ZKSmartTool::CZKTLJson::Parse(CZKTLStrTool::CvtUtf8ToWStr(line), parsed);
        const ZKSmartTool::CZKTLJson& json = parsed;
        const fs::path file = CZKTLStrTool::CvtWStrToUtf8(json[L"file"].AsStr());
        DecodedTile tile;
        tile.level = std::stoi(file.parent_path().parent_path().filename().string());
        tile.x = std::stol(file.parent_path().filename().string());
        tile.y = std::stol(file.stem().string());
        const double span = 180.0 / std::ldexp(1.0, tile.level);
        const ZKSmartTool::CZKTLJson edges = json[L"edges"];
        for (unsigned long long i = 0; i < edges.GetArySize(); ++i) {
            const ZKSmartTool::CZKTLJson vertex = edges[i];
            tile.edges.push_back({tile.x * span - 180 + vertex[0ULL].AsDouble() / 32767 * span,
                                  tile.y * span - 90 + vertex[1ULL].AsDouble() / 32767 * span,
                                  vertex[2ULL].AsDouble()});
        }
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

// The height of a tile's edge polyline at `along` (degrees along the edge
// where `across` is the fixed coordinate), from its two nearest vertices; false
// when the tile has no vertices there.
bool edgeHeight(const DecodedTile& tile, bool vertical, double across, double along, double& height)
{
    std::vector<std::pair<double, double>> line;
    for (const EdgeVertex& v : tile.edges)
        if (std::fabs((vertical ? v.lon : v.lat) - across) < 1e-9)
            line.emplace_back(vertical ? v.lat : v.lon, v.height);
    std::sort(line.begin(), line.end());
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (along < line[i - 1].first - 1e-9 || along > line[i].first + 1e-9)
            continue;
        const double t = line[i].first > line[i - 1].first
                             ? (along - line[i - 1].first) / (line[i].first - line[i - 1].first)
                             : 0.0;
        height = line[i - 1].second + t * (line[i].second - line[i - 1].second);
        return true;
    }
    return false;
}

}  // namespace

TEST(QuantizedMeshDecoder, NeighbouringTilesOfAProjectedDemAgreeOnTheirSharedEdges)
{
    TempDir dir;
    const fs::path log = dir.path() / "decoder.log";
    std::string reason;
    ASSERT_TRUE(ensureDecoder(log, reason)) << reason;
    writeUtmSlope(dir.path() / "utm.tif");
    ZKSmartTool::CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.CvtDemFile(dir.wide("utm.tif"), dir.wide("terrain"), nullptr)) << manager.GetLastError();

    const std::vector<DecodedTile> tiles = decodeEdges(dir.path() / "terrain", dir.path());
    ASSERT_GT(tiles.size(), 10u);
    std::map<std::tuple<int, long, long>, const DecodedTile*> byPlace;
    for (const DecodedTile& tile : tiles)
        byPlace[{tile.level, tile.x, tile.y}] = &tile;

    // A vertex on a tile's east or north edge against the neighbour there: the
    // same height where the neighbour has the vertex too, else within the
    // level's error of the neighbour's edge between its vertices.
    int shared = 0;
    for (const DecodedTile& tile : tiles) {
        const double span = 180.0 / std::ldexp(1.0, tile.level);
        const double east = (tile.x + 1) * span - 180;
        const double north = (tile.y + 1) * span - 90;
        const double error = ctb::HeightMesh::LevelGeometricError(ctb::TileGrid::GlobalGeodetic(), tile.level, 1.0);
        for (const bool vertical : {true, false}) {
            const auto neighbour = byPlace.find(
                vertical ? std::make_tuple(tile.level, tile.x + 1, tile.y) : std::make_tuple(tile.level, tile.x, tile.y + 1));
            if (neighbour == byPlace.end())
                continue;
            const double across = vertical ? east : north;
            for (const EdgeVertex& v : tile.edges) {
                if (std::fabs((vertical ? v.lon : v.lat) - across) > 1e-9)
                    continue;
                const double along = vertical ? v.lat : v.lon;
                const auto same = std::find_if(neighbour->second->edges.begin(), neighbour->second->edges.end(),
                                               [&](const EdgeVertex& w) {
                                                   return std::fabs(w.lon - v.lon) < 1e-9 &&
                                                          std::fabs(w.lat - v.lat) < 1e-9;
                                               });
                double height = 0;
                if (same != neighbour->second->edges.end()) {
                    ++shared;
                    EXPECT_NEAR(same->height, v.height, 0.5)
                        << tile.level << "/" << tile.x << "/" << tile.y << " at " << v.lon << "," << v.lat;
                } else if (edgeHeight(*neighbour->second, vertical, across, along, height)) {
                    EXPECT_NEAR(height, v.height, error + 0.5)
                        << tile.level << "/" << tile.x << "/" << tile.y << " at " << v.lon << "," << v.lat;
                }
            }
        }
    }
    EXPECT_GT(shared, 20);
    // Past the footprint's edge the heights continue the raster's: no pit to 0 m.
    for (const DecodedTile& tile : tiles)
        for (const EdgeVertex& v : tile.edges) {
            EXPECT_GE(v.height, 299.0) << tile.level << "/" << tile.x << "/" << tile.y;
            EXPECT_LE(v.height, 761.0) << tile.level << "/" << tile.x << "/" << tile.y;
        }
}

TEST(QuantizedMeshDecoder, ReadsEveryKindOfTileAsAWholeSquare)
{
    TempDir dir;
    const fs::path log = dir.path() / "decoder.log";
    std::string reason;
    ASSERT_TRUE(ensureDecoder(log, reason)) << reason;

    const ctb::TileGrid grid = ctb::TileGrid::GlobalGeodetic();
    std::vector<std::unique_ptr<ctb::MeshTile>> tiles;
    // Flat root tile, flat and hilly tiles with a margin, DEM tiles.
    tiles.push_back(ctb::HeightMesh::CreateMeshFromHeights(grid, ctb::TileCoordinate(0, 1, 0),
                                                          std::vector<float>(129 * 129, 0.0f)));
    std::vector<float> hill(129 * 129);
    for (int i = 0; i < 129 * 129; ++i)
        hill[i] = float(5000 + 300 * std::exp(-((i % 129 - 70) * (i % 129 - 70) + (i / 129 - 60) * (i / 129 - 60)) /
                                             200.0));
    tiles.push_back(ctb::HeightMesh::CreateMeshWithMargin(grid, ctb::TileCoordinate(10, 1200, 700), hill));
    tiles.push_back(ctb::HeightMesh::CreateMeshWithMargin(grid, ctb::TileCoordinate(10, 1200, 701),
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
