// DEM conversions whose rasters have holes, reach across the antimeridian or
// to a pole, or are projected, and output folders holding an earlier build.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"
#include "core/tool/gis/terrain/QuantizedMeshReader.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "platform/format/CZKFTFileInStream.h"
#include "testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using ZKSmartTool::CZKTLCesiumTerMgr;

constexpr double kDegree = 3.141592653589793 / 180;
// Far below the heights used in the tests, so a hole that leaked into a tile fails the height
// checks.
constexpr float kHoleValue = -9999.0f;

// West and north are the outer corner of the top left pixel. The defaults give one degree a side,
// 64 pixels of 1/64. The height function has no default and must be set before writeRaster calls
// it.
struct RasterSpec
{
    int size = 64;
    double west = 0;
    double north = 0;
    double pixel = 1.0 / 64;  // in the raster's units
    int epsg = 4326;
    // Height at a pixel centre, or nullopt for no data.
    std::function<std::optional<float>(double x, double y)> height;
};

void writeRaster(const fs::path& path, const RasterSpec& spec)
{
    GDALAllRegister();
    GDALDataset* dataset = GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
        path.string().c_str(), spec.size, spec.size, 1, GDT_Float32, nullptr);
    ASSERT_NE(dataset, nullptr);
    double gt[6] = {spec.west, spec.pixel, 0, spec.north, 0, -spec.pixel};
    dataset->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(spec.epsg);
    dataset->SetSpatialRef(&srs);
    std::vector<float> values(std::size_t(spec.size) * spec.size);
    // Heights are taken at pixel centres: with west 10, north 41 and pixels of 1/64 the first is
    // at 10.0078125, 40.9921875.
    for (int row = 0; row < spec.size; ++row)
        for (int column = 0; column < spec.size; ++column)
            values[std::size_t(row) * spec.size + column] =
                spec.height(spec.west + (column + 0.5) * spec.pixel, spec.north - (row + 0.5) * spec.pixel)
                    .value_or(kHoleValue);
    GDALRasterBand* band = dataset->GetRasterBand(1);
    band->SetNoDataValue(kHoleValue);
    EXPECT_EQ(band->RasterIO(GF_Write, 0, 0, spec.size, spec.size, values.data(), spec.size, spec.size, GDT_Float32, 0,
                             0, nullptr),
              CE_None);
    // Closing writes out what GDAL still buffers, so the conversion can read the finished file.
    GDALClose(dataset);
}

struct TileVertex
{
    double lon;  // degrees
    double lat;
    double height;
};

// Level, column and row in the geographic grid: columns count eastward from -180, rows northward
// from -90, and level 0 is two tiles of 180 degrees.
struct WrittenTile
{
    int level;
    long x;
    long y;
    std::vector<TileVertex> vertices;
};

// Every ".terrain" file of the folder, decoded.
std::vector<WrittenTile> readTiles(const fs::path& folder)
{
    std::vector<WrittenTile> tiles;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".terrain")
            continue;
        WrittenTile tile;
        // The path holds the key: 7/120/56.terrain is level 7, column 120, row 56. Its span is 180
        // / 128 = 1.40625 degrees, so its west edge is 120 * 1.40625 - 180 = -11.25 and its south
        // edge 56 * 1.40625 - 90 = -11.25.
        tile.level = std::stoi(entry.path().parent_path().parent_path().filename().string());
        tile.x = std::stol(entry.path().parent_path().filename().string());
        tile.y = std::stol(entry.path().stem().string());
        const double span = 180.0 / std::ldexp(1.0, tile.level);
        const double west = tile.x * span - 180;
        const double south = tile.y * span - 90;
        const ZKSmartTool::SZKTLCesiumRect rect{(west + span) * kDegree, west * kDegree, (south + span) * kDegree,
                                               south * kDegree, 0, 0, 360 * kDegree};
        ZKSmartFormat::CZKFTFileInStream stream;
        EXPECT_TRUE(stream.Open(entry.path().string()));
        ZKSmartTool::SZKTLCesiumTerBuffer decoded;
        float low = 0;
        float high = 0;
        EXPECT_TRUE(ZKSmartTool::ReadQuantizedMesh(stream, rect, decoded, low, high)) << entry.path();
        for (const auto& p : decoded.positions)
            tile.vertices.push_back({p.GetX() / kDegree, p.GetY() / kDegree, p.GetZ()});
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

// Vertices that neighbouring tiles of one level share get the same height.
void expectNoCracks(const std::vector<WrittenTile>& tiles, double tolerance)
{
    // Positions are rounded to a millionth of a degree, as decoding may give one point slightly
    // different values in two tiles. The level is part of the key because a coarser tile may
    // differ from a finer one. -180 and 180 make different keys, so heights across the
    // antimeridian are not compared here.
    std::map<std::tuple<int, long long, long long>, double> seen;
    int shared = 0;
    for (const WrittenTile& tile : tiles) {
        for (const TileVertex& v : tile.vertices) {
            const auto key = std::make_tuple(tile.level, std::llround(v.lon * 1e6), std::llround(v.lat * 1e6));
            const auto [at, added] = seen.emplace(key, v.height);
            if (!added) {
                ++shared;
                EXPECT_NEAR(at->second, v.height, tolerance) << tile.level << " at " << v.lon << "," << v.lat;
            }
        }
    }
    EXPECT_GT(shared, 0);
}

TEST(DemConversion, HolesAreFilledFromTheirRimAndTheAreaPastTheEdgeContinuesIt)
{
    TempDir dir;
    // A slope from 1000 m to 1315 m with a hole of 24 x 24 pixels in the middle.
    RasterSpec spec;
    spec.west = 10;
    spec.north = 41;
    spec.height = [](double lon, double lat) -> std::optional<float> {
        if (std::fabs(lon - 10.5) < 12.0 / 64 && std::fabs(lat - 40.5) < 12.0 / 64)
            return std::nullopt;
        return float(1000 + 315 * (lon - 10));
    };
    writeRaster(dir.path() / "holed.tif", spec);
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.CvtDemFile(dir.wide("holed.tif"), dir.wide("terrain"), nullptr)) << manager.GetLastError();

    const std::vector<WrittenTile> tiles = readTiles(dir.path() / "terrain");
    ASSERT_GT(tiles.size(), 10u);
    int inHole = 0;
    int pastEdge = 0;
    for (const WrittenTile& tile : tiles) {
        // The roots come from the default terrain, when there is one.
        if (tile.level == 0)
            continue;
        for (const TileVertex& v : tile.vertices) {
            // 0.15 is less than the hole's half width of 0.1875, so the vertices counted lie well
            // within the hole.
            inHole += std::fabs(v.lon - 10.5) < 0.15 && std::fabs(v.lat - 40.5) < 0.15 ? 1 : 0;
            pastEdge += v.lon < 10 || v.lon > 11 || v.lat < 40 || v.lat > 41 ? 1 : 0;
            // Neither a pit nor a cliff: every height lies within the raster's.
            EXPECT_GE(v.height, 999.0) << tile.level << " at " << v.lon << "," << v.lat;
            // Past the edge the slope must not go on rising: continued to 11.1 degrees it would
            // give 1346.5 m.
            EXPECT_LE(v.height, 1316.0) << tile.level << " at " << v.lon << "," << v.lat;
        }
    }
    EXPECT_GT(inHole, 0);
    EXPECT_GT(pastEdge, 0);
    expectNoCracks(tiles, 1.0);
}

// The size GDAL's block cache may reach while tiles are written.
struct CacheWatch : ZKSmartTool::IZKTLCesiumTerCall
{
    void SetTotal(unsigned int) override {}
    // The cache limit is one setting for the whole process, read here while the conversion runs;
    // the largest value seen counts. It stays 0 if no progress is reported, which the test's check
    // for more than 0 catches.
    void OnProgress(unsigned int) override { mostCacheMax = std::max(mostCacheMax, GDALGetCacheMax64()); }
    bool GetBox(ZKIM::GeometryPrimitiveResource::CZKIMPosition&, ZKIM::GeometryPrimitiveResource::CZKIMPosition&) override
    {
        return false;
    }
    GIntBig mostCacheMax = 0;
};

TEST(DemConversion, AHoledRasterIsTiledWithABoundedBlockCacheThatIsThenSetBack)
{
    TempDir dir;
    RasterSpec spec;
    spec.west = 10;
    spec.north = 41;
    spec.height = [](double lon, double lat) -> std::optional<float> {
        if (std::fabs(lon - 10.5) < 0.1 && std::fabs(lat - 40.5) < 0.1)
            return std::nullopt;
        return 700.0f;
    };
    writeRaster(dir.path() / "holed.tif", spec);
    const GIntBig cacheMax = GDALGetCacheMax64();
    // A limit well above the bound checked below, so that the conversion has to lower it for its
    // run and put this very value back.
    GDALSetCacheMax64(GIntBig(1) << 30);
    CacheWatch watch;
    CZKTLCesiumTerMgr manager;
    // The result is kept and asserted later, because an ASSERT here would leave the test with the
    // changed limit still set for the tests after it.
    const bool converted = manager.CvtDemFile(dir.wide("holed.tif"), dir.wide("terrain"), &watch);
    const GIntBig after = GDALGetCacheMax64();
    GDALSetCacheMax64(cacheMax);
    ASSERT_TRUE(converted) << manager.GetLastError();
    // The raster is read once: a few rows of blocks are cached, not all of it.
    EXPECT_GT(watch.mostCacheMax, 0);
    EXPECT_LE(watch.mostCacheMax, GIntBig(128) << 20);
    EXPECT_EQ(after, GIntBig(1) << 30);
}

TEST(DemConversion, ARasterAcrossTheAntimeridianAndUpToThePoleStaysInTheGrid)
{
    TempDir dir;
    // 179.5 to 180.5 degrees east, 89 to 90 north; the height rises eastward across 180.
    RasterSpec spec;
    spec.west = 179.5;
    spec.north = 90;
    // 500 m at 179.5 degrees, 550 at 180 and 600 at 180.5. The clamp stands for the area past the
    // raster, where the rim's height continues.
    const auto slope = [](double lon) { return 500 + 100 * (std::clamp(lon, 179.5, 180.5) - 179.5); };
    spec.height = [&](double lon, double) -> std::optional<float> { return float(slope(lon)); };
    writeRaster(dir.path() / "seam.tif", spec);
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.CvtDemFile(dir.wide("seam.tif"), dir.wide("terrain"), nullptr)) << manager.GetLastError();

    const std::vector<WrittenTile> tiles = readTiles(dir.path() / "terrain");
    int west = 0;
    int east = 0;
    double heightAtWest180 = 0;
    double heightAtEast180 = 0;
    for (const WrittenTile& tile : tiles) {
        // A level has 2 << level columns and 1 << level rows. At level 7 the columns are 0 to 255;
        // longitude 180.5 taken without wrapping would give (180.5 + 180) / 1.40625, column 256,
        // and latitude 90 would give row 128, one past the last.
        EXPECT_LT(tile.x, 2L << tile.level) << tile.level << "/" << tile.x << "/" << tile.y;
        EXPECT_LT(tile.y, 1L << tile.level) << tile.level << "/" << tile.x << "/" << tile.y;
        if (tile.level == 0)
            continue;
        (tile.x < (1L << tile.level) ? west : east) += 1;
        // A sample averages the raster under its cell, and the cells of low levels are wide.
        const double cell = 180.0 / std::ldexp(1.0, tile.level) / 64;
        for (const TileVertex& v : tile.vertices) {
            // Tiles from -180 hold the raster's part east of 180.
            const double rasterLon = v.lon < 0 ? v.lon + 360 : v.lon;
            // The slope is 100 m a degree, so 200 * cell allows for the rise across two cells. At
            // level 7 a cell is about 0.022 degrees and the tolerance about 7.4 m. A vertex at
            // -179.75 counts as 180.25 and is expected at 575 m.
            EXPECT_NEAR(v.height, slope(rasterLon), 3.0 + 200 * cell) << tile.level << " at " << v.lon << "," << v.lat;
            EXPECT_GE(v.height, 499.0);
            EXPECT_LE(v.height, 601.0);
            // Picks vertices on the meridian itself, away from the raster's south edge and the
            // pole: both sides have to give the height of 180 degrees.
            if (std::fabs(v.lat - 89.5) < 0.3 && std::fabs(std::fabs(v.lon) - 180) < 1e-6)
                (v.lon < 0 ? heightAtWest180 : heightAtEast180) = v.height;
        }
    }
    EXPECT_GT(west, 0) << "the part east of 180 degrees";
    EXPECT_GT(east, 0);
    EXPECT_NEAR(heightAtWest180, 550, 3.0);
    EXPECT_NEAR(heightAtEast180, 550, 3.0);

    ZKSmartTool::CZKTLJson layer;
    ZKSmartTool::CZKTLJson::FileParse(dir.wide("terrain/layer.json"), layer);
    const ZKSmartTool::CZKTLJson bounds = layer[L"bounds"];
    ASSERT_EQ(bounds.GetArySize(), 4u);
    EXPECT_GE(bounds[0ULL].AsDouble(), -180.0);
    EXPECT_LE(bounds[2ULL].AsDouble(), 180.0);
    EXPECT_LE(bounds[3ULL].AsDouble(), 90.0);

    // Each level lists the tiles written on either side of the antimeridian
    // and no others, and the layer reads back with both sides.
    std::set<std::tuple<int, long, long>> written;
    for (const WrittenTile& tile : tiles)
        written.emplace(tile.level, tile.x, tile.y);
    // Ranges are inclusive at both ends and grouped by level. At level 7 the raster's two parts
    // fall in columns 255 and 0; one range from 0 to 255 would also list the 254 columns between.
    std::set<std::tuple<int, long, long>> listed;
    const ZKSmartTool::CZKTLJson available = layer[L"available"];
    for (unsigned long long level = 0; level < available.GetArySize(); ++level) {
        const ZKSmartTool::CZKTLJson ranges = available[level];
        for (unsigned long long i = 0; i < ranges.GetArySize(); ++i) {
            const ZKSmartTool::CZKTLJson range = ranges[i];
            for (long x = range[L"startX"].AsInt(); x <= range[L"endX"].AsInt(); ++x)
                for (long y = range[L"startY"].AsInt(); y <= range[L"endY"].AsInt(); ++y)
                    listed.emplace(int(level), x, y);
        }
    }
    EXPECT_EQ(listed, written);
    ASSERT_TRUE(manager.LoadLayerJson(dir.wide("terrain/layer.json")));
    std::set<std::tuple<int, long, long>> walked;
    std::function<void(ZKSmartTool::IZKTLCesiumTer*)> walk = [&](ZKSmartTool::IZKTLCesiumTer* node) {
        const ZKSmartTool::SZKTLCesiumTileKey& key = node->GetTileKey();
        walked.emplace(key.level, key.x, key.y);
        for (ZKSmartTool::IZKTLCesiumTer* child : node->GetSubTerAry(true))
            walk(child);
    };
    for (ZKSmartTool::IZKTLCesiumTer* root : manager.GetRootTerAry())
        walk(root);
    // Equality means that each written tile can be reached from a root, and that loading makes no
    // node without a file.
    EXPECT_EQ(walked, written);
}

TEST(DemConversion, TheTilesOfAnEarlierBuildInTheFolderGo)
{
    TempDir dir;
    RasterSpec spec;
    spec.west = -10;
    spec.north = -9;
    spec.size = 32;
    spec.pixel = 1.0 / 32;
    spec.height = [](double, double) -> std::optional<float> { return 100.0f; };
    writeRaster(dir.path() / "dem.tif", spec);
    // Level 3 has columns 0 to 15, so 999 cannot be part of the new build, while 7/120/56 is a
    // tile that it writes itself.
    for (const char* stale : {"terrain/3/999/5.terrain", "terrain/20/1/1.terrain", "terrain/7/120/56.terrain"})
        dir.write(stale, "an earlier build's tile");
    // Files other than tiles stay, even in a level's folder, so the cleaning must not delete
    // terrain/3 as a whole.
    dir.write("terrain/notes.txt", "kept");
    dir.write("terrain/3/readme.txt", "kept");
    CZKTLCesiumTerMgr manager;
    ASSERT_TRUE(manager.CvtDemFile(dir.wide("dem.tif"), dir.wide("terrain"), nullptr)) << manager.GetLastError();
    EXPECT_FALSE(dir.exists("terrain/3/999"));
    EXPECT_FALSE(dir.exists("terrain/20"));
    // The tile spans -11.25 to -9.84375 degrees both ways and so covers the raster's south-west
    // corner.
    EXPECT_TRUE(dir.exists("terrain/7/120/56.terrain")) << "written anew";
    EXPECT_NE(dir.read("terrain/7/120/56.terrain"), "an earlier build's tile");
    EXPECT_EQ(dir.read("terrain/notes.txt"), "kept");
    EXPECT_EQ(dir.read("terrain/3/readme.txt"), "kept");
}

TEST(DemConversion, AProjectedRasterIsTiledWithoutMessagesOnStandardErrorAndFailuresNameGdalsReason)
{
    TempDir dir;
    // UTM zone 50 north, 100 m pixels near 39.7 N 117 E.
    RasterSpec spec;
    spec.epsg = 32650;
    // The zone's central meridian, 117 E. Heights rise by 1 m a pixel eastward, from 100.5 to
    // 163.5 at the pixel centres.
    spec.west = 500000;
    spec.north = 4400000;
    spec.pixel = 100;
    spec.height = [](double x, double) -> std::optional<float> { return float(100 + (x - 500000) / 100); };
    writeRaster(dir.path() / "utm.tif", spec);
    CZKTLCesiumTerMgr manager;
    // Captures both conversions. Nothing between here and GetCapturedStderr may leave the test
    // early, as the capture would stay on; so the results are checked afterwards.
    testing::internal::CaptureStderr();
    const bool converted = manager.CvtDemFile(dir.wide("utm.tif"), dir.wide("terrain"), nullptr);
    // Points beyond the poles are not handed to PROJ, so no transform failed.
    const std::string gdalFailure = manager.GetLastGdalFailure();
    const bool missing = manager.CvtDemFile(dir.wide("absent.tif"), dir.wide("none"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(converted) << manager.GetLastError();
    EXPECT_EQ(gdalFailure, "");
    EXPECT_FALSE(missing);
    EXPECT_EQ(err, "");
    // rfind from position 0 can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(manager.GetLastError().rfind("Could not open the DEM ", 0), 0u) << manager.GetLastError();
    EXPECT_NE(manager.GetLastError().find("GDAL: "), std::string::npos) << manager.GetLastError();
}

}  // namespace
