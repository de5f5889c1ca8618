/*
 * Checks the tiling of an elevation raster into terrain meshes against surfaces whose heights are
 * known by formula. makeGeoTiff samples a height function into a GeoTIFF in a temporary directory,
 * and each test hands the open dataset to a MeshTiler and walks its tiles with a GridIterator. The
 * tilted plane exposes misplaced samples in the warped rasters and in the heights from
 * ReadTileHeights; the cone exercises mesh simplification, the written tile format and agreement
 * between neighbours. Counters checked after the loops keep a test from passing when its filters
 * skipped everything.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/gis/gdal/terrain/MeshTiler.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/gis/terrain/QuantizedMeshReader.h"
#include "platform/format/CZKFTFileInStream.h"
#include "testing/TempDir.h"

namespace {

using ctb::Bounds;
using ctb::HeightMesh;
using ctb::MeshTiler;
using ctb::TileCoordinate;
using ctb::TileGrid;

// A 257 x 257 EPSG:4326 GeoTIFF of 1/64-degree pixels over (0, 44)-(4, 48).
constexpr int kSize = 257;
// West and north are the centre of the first pixel, not its corner: 256 steps of 1/64 degree put
// the last centre at 4 east, 44 north.
constexpr double kWest = 0.0;
constexpr double kNorth = 48.0;
constexpr double kPixel = 1.0 / 64;

// A plane rising 200 per degree eastwards and 100 per degree southwards, from 0 at the north-west
// sample to 800 + 400 = 1200 at the south-east one. Bilinear interpolation reproduces a plane, so
// a difference points to a shifted sample.
double ramp(double lon, double lat)
{
    return 200.0 * (lon - kWest) - 100.0 * (lat - kNorth);
}

// Peaks at 3000 over (2, 46) and falls 2000 per degree to 0 at a radius of 1.5 degrees; beyond
// that max() keeps it flat.
double cone(double lon, double lat)
{
    const double r = std::hypot(lon - 2.0, lat - 46.0);
    return 3000.0 * std::max(0.0, 1.0 - r / 1.5);
}

struct DemDatasetCloser
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DemDatasetPtr = std::unique_ptr<GDALDataset, DemDatasetCloser>;

// The caller owns the returned dataset, which is still open, so the tests tile it without
// reopening the file.
DemDatasetPtr makeGeoTiff(const std::string& path, double (*height)(double, double))
{
    // Comes before the driver lookup, because GetDriverByName finds only registered drivers.
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
    DemDatasetPtr dataset(driver->Create(path.c_str(), kSize, kSize, 1, GDT_Float32, nullptr));
    // A geotransform names the outer corner of the first pixel, hence the half-pixel shift: the
    // corner at (-1/128, 48 + 1/128) puts the first centre on (0, 48).
    double gt[6] = {kWest - kPixel / 2, kPixel, 0, kNorth + kPixel / 2, 0, -kPixel};
    dataset->SetGeoTransform(gt);
    OGRSpatialReference srs;
    srs.importFromEPSG(4326);
    dataset->SetSpatialRef(&srs);
    std::vector<float> values(kSize * kSize);
    for (int row = 0; row < kSize; ++row)
        for (int col = 0; col < kSize; ++col)
            values[row * kSize + col] = static_cast<float>(height(kWest + col * kPixel, kNorth - row * kPixel));
    // EXPECT rather than ASSERT, since ASSERT macros need a function returning void.
    EXPECT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, kSize, kSize, values.data(), kSize, kSize,
                                                   GDT_Float32, 0, 0, nullptr),
              CE_None);
    return dataset;
}

// Whether a tile lies inside the raster's samples, so its warp sees no no-data.
bool insideData(const Bounds<double>& b)
{
    // Keeps one pixel of margin on each side, so a tile must lie strictly between 1/64 and 4 -
    // 1/64 degrees east, and likewise in latitude.
    return b.GetMinX() > kWest + kPixel && b.GetMaxX() < kWest + 4 - kPixel && b.GetMinY() > kNorth - 4 + kPixel &&
           b.GetMaxY() < kNorth - kPixel;
}

TEST(DemTiling, WarpPlacesPixelCentresOnTheMeshVertices)
{
    // Declared before the dataset and so destroyed after it: the GeoTIFF is closed before the
    // directory object goes away.
    TempDir dir;
    DemDatasetPtr dataset = makeGeoTiff((dir.path() / "ramp.tif").string(), ramp);
    ctb::TilerOptions options;
    options.resampleAlg = GRA_Bilinear;
    MeshTiler tiler(dataset.get(), TileGrid::GlobalGeodetic(), options);
    const TileGrid& grid = tiler.GetGrid();

    int checked = 0;
    for (ctb::GridIterator tiles(grid, tiler.GetBounds(), 8, 6); !tiles.Exhausted(); ++tiles) {
        const Bounds<double> b = grid.TileBounds(*tiles);
        if (!insideData(b))
            continue;
        ++checked;
        const auto raster = tiler.CreateTileRaster(*tiles);
        std::vector<float> heights(65 * 65);
        ASSERT_EQ(raster->dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 65, 65, heights.data(), 65, 65,
                                                               GDT_Float32, 0, 0, nullptr),
                  CE_None);
        // 65 samples span 64 cells, so samples 0 and 64 lie on the tile's edges and row 0 is the
        // northern one.
        const double cell = b.GetWidth() / 64;
        // Every eighth sample gives 9 x 9 points including the edges. The 0.05 tolerance is tight:
        // a shift of half a raster pixel eastwards would change the height by 200 / 128, about
        // 1.56.
        for (int j = 0; j < 65; j += 8)
            for (int i = 0; i < 65; i += 8)
                ASSERT_NEAR(heights[j * 65 + i], ramp(b.GetMinX() + i * cell, b.GetMaxY() - j * cell), 0.05)
                    << "tile " << (*tiles).zoom << "/" << (*tiles).x << "/" << (*tiles).y << " at " << i << "," << j;
    }
    EXPECT_GT(checked, 10);
}

TEST(DemTiling, HeightsReadFromTheBandMatchTheWarp)
{
    TempDir dir;
    DemDatasetPtr dataset = makeGeoTiff((dir.path() / "ramp.tif").string(), ramp);
    MeshTiler tiler(dataset.get(), TileGrid::GlobalGeodetic());
    // Raster extent, and whether a sample's pixel lies wholly inside it or
    // beyond the warper's reach of one pixel past its edge.
    const Bounds<double> raster(kWest - kPixel / 2, kNorth - kSize * kPixel + kPixel / 2, kWest + kSize * kPixel - kPixel / 2,
                                kNorth + kPixel / 2);
    // Takes the two sides of a sample's pixel along one axis. With a raster edge at 4.0078 and a
    // cell of 0.01, the pixel 4.00 to 4.01 straddles the edge and is skipped, while 4.02 to 4.03
    // is compared because 4.02 - 0.01 is still past the edge.
    const auto comparable = [](double low, double high, double rasterLow, double rasterHigh) {
        const double cell = high - low;
        return (low >= rasterLow && high <= rasterHigh) || high + cell < rasterLow || low - cell > rasterHigh;
    };
    int inside = 0;
    int outside = 0;
    for (ctb::GridIterator tiles(tiler.GetGrid(), tiler.GetBounds(), 8, 5); !tiles.Exhausted(); ++tiles) {
        std::vector<float> read;
        tiler.ReadTileHeights(*tiles, read);
        const auto warp = tiler.CreateTileRaster(*tiles);
        std::vector<float> warped(65 * 65);
        ASSERT_EQ(warp->dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, 65, 65, warped.data(), 65, 65,
                                                             GDT_Float32, 0, 0, nullptr),
                  CE_None);
        const float warpNoData = tiler.WarpedNoData();
        const Bounds<double> b = tiler.GetGrid().TileBounds(*tiles);
        const double cell = b.GetWidth() / 64;
        for (int j = 0; j < 65; ++j) {
            for (int i = 0; i < 65; ++i) {
                const double x = b.GetMinX() + i * cell;
                const double y = b.GetMaxY() - j * cell;
                if (!comparable(x - cell / 2, x + cell / 2, raster.GetMinX(), raster.GetMaxX()) ||
                    !comparable(y - cell / 2, y + cell / 2, raster.GetMinY(), raster.GetMaxY()))
                    continue;
                // For a comparable sample, the warp's own no-data value decides whether it counts
                // as outside the raster.
                if (warped[j * 65 + i] == warpNoData) {
                    // Past the edge the heights continue the raster's edge.
                    ++outside;
                    // Clamps to the outermost pixel centres, 0 to 4 east and 44 to 48 north, where
                    // the last real heights are.
                    const double edgeX = std::clamp(x, kWest, kWest + (kSize - 1) * kPixel);
                    const double edgeY = std::clamp(y, kNorth - (kSize - 1) * kPixel, kNorth);
                    // 300 is the sum of the plane's two slopes, so the tolerance covers an offset
                    // of one cell plus one pixel along both axes at once.
                    ASSERT_NEAR(read[j * 65 + i], ramp(edgeX, edgeY), 300 * (cell + kPixel))
                        << (*tiles).zoom << "/" << (*tiles).x << "/" << (*tiles).y << " " << i << "," << j;
                    continue;
                }
                ++inside;
                ASSERT_NEAR(read[j * 65 + i], warped[j * 65 + i], 0.5)
                    << (*tiles).zoom << "/" << (*tiles).x << "/" << (*tiles).y << " " << i << "," << j;
            }
        }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_GT(outside, 1000);
}

TEST(DemTiling, ConeTilesToItsMaximumLevelWithinTheLevelError)
{
    TempDir dir;
    DemDatasetPtr dataset = makeGeoTiff((dir.path() / "cone.tif").string(), cone);
    MeshTiler tiler(dataset.get(), TileGrid::GlobalGeodetic());
    const TileGrid& grid = tiler.GetGrid();
    const std::uint16_t maxLevel = tiler.MaxLevel();
    // The loop below and the map of deepest tiles depend on this level, so a different one stops
    // the test here.
    ASSERT_EQ(maxLevel, 8);

    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<ctb::Coordinate3D<double>>> deepest;
    int tiles = 0;
    for (ctb::GridIterator it(grid, tiler.GetBounds(), maxLevel, 0); !it.Exhausted(); ++it, ++tiles) {
        const TileCoordinate coord = *it;
        const Bounds<double> b = grid.TileBounds(coord);
        const auto mesh = tiler.CreateMeshTile(coord);
        ASSERT_FALSE(mesh->indices.empty());

        // Written and read back, every vertex keeps its place and height within the quantisation step.
        const std::string path = (dir.path() / "tile.terrain").string();
        // Each tile overwrites the same file, so it is read back before the next one is written.
        mesh->WriteQuantizedMesh(path);
        ZKSmartFormat::CZKFTFileInStream stream;
        ASSERT_TRUE(stream.Open(path));
        ZKSmartTool::SZKTLCesiumTerBuffer decoded;
        float low = 0;
        float high = 0;
        const double toRadians = M_PI / 180;
        // The rectangle takes the maximum before the minimum on each axis, in radians, whereas the
        // grid's bounds are in degrees.
        const ZKSmartTool::SZKTLCesiumRect rect{b.GetMaxX() * toRadians, b.GetMinX() * toRadians,
                                               b.GetMaxY() * toRadians, b.GetMinY() * toRadians, 0, 0, 2 * M_PI};
        ASSERT_TRUE(ZKSmartTool::ReadQuantizedMesh(stream, rect, decoded, low, high));
        ASSERT_EQ(decoded.positions.size(), mesh->vertices.size());
        // The format stores heights as steps of 1/32767 of the tile's height range, about 0.09 for
        // a range of 3000. The added 0.001 leaves some tolerance when the tile is flat and the
        // range is 0.
        const double heightStep = (high - low) / 32767.0 + 1e-3;
        for (std::size_t i = 0; i < mesh->vertices.size(); ++i)
            ASSERT_NEAR(decoded.positions[i].GetZ(), mesh->vertices[i].z, heightStep);

        // Only the formula checks need real data under the whole tile; the round trip above also
        // covers tiles crossing the raster's edge.
        if (!insideData(b))
            continue;
        // Inside the data, the mesh vertices carry the cone's height within the sampling error and the
        // omitted points stay within the level's error.
        const double error = HeightMesh::LevelGeometricError(grid, coord.zoom, 1.0);
        // 3000 / 1.5 is the cone's slope of 2000 per degree, multiplied by one mesh cell plus one
        // raster pixel of possible displacement.
        const double samplingError = 3000.0 / 1.5 * (b.GetWidth() / 64 + kPixel);
        for (const auto& v : mesh->vertices)
            ASSERT_NEAR(v.z, cone(v.x, v.y), samplingError) << coord.zoom << "/" << coord.x << "/" << coord.y;
        for (std::size_t t = 0; t < mesh->indices.size(); t += 3) {
            const auto& a = mesh->vertices[mesh->indices[t]];
            const auto& c = mesh->vertices[mesh->indices[t + 1]];
            const auto& d = mesh->vertices[mesh->indices[t + 2]];
            // A triangle's centroid stands for the points the simplified mesh left out, so it is
            // allowed the level's error on top of the sampling error.
            const ctb::Coordinate3D<double> centroid = (a + c + d) / 3.0;
            ASSERT_NEAR(centroid.z, cone(centroid.x, centroid.y), 2 * error + samplingError);
        }
        if (coord.zoom == maxLevel)
            deepest[{coord.x, coord.y}] = mesh->vertices;
    }
    EXPECT_EQ(static_cast<std::uint64_t>(tiles), ctb::GridIterator(grid, tiler.GetBounds(), maxLevel, 0).GetTileCount());

    // Neighbouring tiles give a vertex they share the same height.
    int shared = 0;
    for (const auto& [key, vertices] : deepest) {
        // Looking only towards higher x and higher y visits each adjacent pair once.
        for (const auto& neighbour : {std::make_pair(key.first + 1, key.second), std::make_pair(key.first, key.second + 1)}) {
            const auto other = deepest.find(neighbour);
            if (other == deepest.end())
                continue;
            // Keyed by exact doubles, so a vertex matches only if both tiles compute identical
            // coordinates for it; the final count shows that such matches occur.
            std::map<std::pair<double, double>, double> heights;
            for (const auto& v : other->second)
                heights[{v.x, v.y}] = v.z;
            for (const auto& v : vertices) {
                const auto match = heights.find({v.x, v.y});
                if (match == heights.end())
                    continue;
                ++shared;
                // Exact equality, because any difference in height along a common edge would open
                // a crack between the tiles.
                ASSERT_EQ(match->second, v.z);
            }
        }
    }
    EXPECT_GT(shared, 10);
}

}  // namespace
