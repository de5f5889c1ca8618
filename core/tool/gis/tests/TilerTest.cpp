/*
 * Checks the path from a raster to a terrain mesh: the tile grid's arithmetic, the order in which
 * tiles are visited, the extent a tiler derives from a dataset, and the triangles built from a
 * tile's heights. Rasters live in GDAL's memory driver and heights are plain arrays of 129 x 129
 * samples, so the tests need no input files. The last test feeds one height field to two
 * receivers, a plain recorder and the WrapperMesh, and compares the triangles they end up with.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/gis/gdal/terrain/MeshTiler.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/gis/terrain/TileGrid.h"
#include "core/tool/gis/terrain/chunk/CTBException.h"
#include "core/tool/gis/terrain/chunk/WrapperMesh.h"
#include "core/tool/gis/terrain/chunk/heightfield.h"
#include "core/tool/gis/terrain/chunk/mesh.h"

namespace {

using ctb::Bounds;
using ctb::HeightMesh;
using ctb::MeshTiler;
using ctb::TileCoordinate;
using ctb::TileGrid;

// Lets a unique_ptr release a dataset through GDALClose, also when an assertion leaves the test
// early.
struct DatasetCloser
{
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetPtr = std::unique_ptr<GDALDataset, DatasetCloser>;

// An in-memory raster with the given geotransform and reference system.
DatasetPtr memoryRaster(int width, int height, const double gt[6], int epsg)
{
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("MEM");
    DatasetPtr dataset(driver->Create("", width, height, 1, GDT_Float32, nullptr));
    // The array is only read, but the GDAL signature used here takes a non-const pointer.
    dataset->SetGeoTransform(const_cast<double*>(gt));
    OGRSpatialReference srs;
    srs.importFromEPSG(epsg);
    dataset->SetSpatialRef(&srs);
    return dataset;
}

TEST(TileGrid, BoundsResolutionAndIndices)
{
    const TileGrid grid = TileGrid::GlobalGeodetic();
    // A level 0 tile spans 180 degrees, divided here by 65; each further level halves the result,
    // so level 3 divides it by 8.
    EXPECT_DOUBLE_EQ(grid.GetInitialResolution(), 180.0 / 65);
    // Coordinates are given as level, column, row. Level 0 has two columns and one row, and rows
    // count from the south: row 1 of level 1 starts at the equator.
    EXPECT_EQ(grid.TileBounds(TileCoordinate(0, 1, 0)), Bounds<double>(0, -90, 180, 90));
    EXPECT_EQ(grid.TileBounds(TileCoordinate(1, 0, 1)), Bounds<double>(-180, 0, -90, 90));
    EXPECT_DOUBLE_EQ(grid.Resolution(3), 180.0 / 65 / 8);
    EXPECT_EQ(grid.TileIndex(-0.001, 0, TileGrid::Axis::X), 0u);
    // A maximum exactly on a tile boundary counts the tile beyond it.
    EXPECT_EQ(grid.TileIndex(0.0, 0, TileGrid::Axis::X), 1u);
    // (45 + 90) / 45 = 3: latitude is measured from the south pole in level 2 tiles of 45 degrees.
    EXPECT_EQ(grid.TileIndex(45.0, 2, TileGrid::Axis::Y), 3u);
}

TEST(TileGrid, LevelGeometricError)
{
    const TileGrid grid = TileGrid::GlobalGeodetic();
    EXPECT_DOUBLE_EQ(HeightMesh::LevelGeometricError(grid, 0, 1.0), 77067.33977995862);
    // The error halves with each level and is multiplied by the last argument: 1 / 16 for level 4
    // times 0.5 gives 1 / 32.
    EXPECT_DOUBLE_EQ(HeightMesh::LevelGeometricError(grid, 4, 0.5), 77067.33977995862 / 32);
}

TEST(Bounds, RefusesInvertedValuesWithTheirTexts)
{
    // Runs the action and returns the exception's text, or an empty string if nothing was thrown,
    // so a missing exception shows up as a text mismatch.
    const auto message = [](auto&& action) {
        try {
            action();
        } catch (const ctb::CTBException& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(message([] { Bounds<double>(2, 0, 1, 1); }), "The minimum X value is greater than the maximum X value");
    EXPECT_EQ(message([] { Bounds<double>(0, 2, 1, 1); }), "The minimum Y value is greater than the maximum Y value");
    Bounds<double> b(0, 0, 1, 1);
    EXPECT_EQ(message([&] { b.SetMinX(2); }), "The value is greater than the maximum X value");
    EXPECT_EQ(message([&] { b.SetMinY(2); }), "The value is greater than the maximum Y value");
    EXPECT_EQ(message([&] { b.SetMaxX(-1); }), "The value is less than the minimum X value");
    EXPECT_EQ(message([&] { b.SetMaxY(-1); }), "The value is less than the minimum Y value");
    // A refused setter must leave the bounds as they were, so the four failed calls above have
    // changed nothing.
    EXPECT_EQ(b, Bounds<double>(0, 0, 1, 1));
}

TEST(GridIterator, VisitsLevelsDownwardColumnsThenRows)
{
    const TileGrid grid = TileGrid::GlobalGeodetic();
    // At level 2 a tile is 45 degrees wide: columns (10 + 180) / 45 = 4.2 to (80 + 180) / 45 = 5.8
    // and rows 2.2 to 3.1 make four tiles. Levels 1 and 0 need one tile each, which gives the six
    // expected.
    ctb::GridIterator tiles(grid, Bounds<double>(10, 10, 80, 50), 2, 0);
    std::vector<std::vector<unsigned>> visited;
    for (; !tiles.Exhausted(); ++tiles)
        visited.push_back({(*tiles).zoom, (*tiles).x, (*tiles).y});
    const std::vector<std::vector<unsigned>> expected = {
        {2, 4, 2}, {2, 4, 3}, {2, 5, 2}, {2, 5, 3}, {1, 2, 1}, {0, 1, 0}};
    EXPECT_EQ(visited, expected);
    // The count covers the whole range and does not shrink as the iterator advances, since it is
    // read here after the last tile.
    EXPECT_EQ(tiles.GetTileCount(), 6u);
}

TEST(GDALTiler, DatasetInTheGridSystemKeepsItsExtent)
{
    // The geotransform puts the north-west corner at (10, 46) with pixels of 1/3600 degree; the
    // negative last value makes rows run south.
    const double gt[6] = {10, 1.0 / 3600, 0, 46, 0, -1.0 / 3600};
    DatasetPtr dataset = memoryRaster(36, 18, gt, 4326);
    MeshTiler tiler(dataset.get(), TileGrid::GlobalGeodetic());
    EXPECT_EQ(tiler.GetBounds(), Bounds<double>(10, 46 - 18.0 / 3600, 10 + 36.0 / 3600, 46));
    EXPECT_DOUBLE_EQ(tiler.GetResolution(), 1.0 / 3600);
    // Level 14 is the first whose resolution is finer than the raster's: 180 / 65 / 2^13 is about
    // 0.000338 and 180 / 65 / 2^14 about 0.000169, against 1/3600, about 0.000278.
    EXPECT_EQ(tiler.MaxLevel(), 14);
}

TEST(GDALTiler, DatasetInAnotherSystemGetsItsTransformedCorners)
{
    // Web Mercator metres around (0, 0).
    const double gt[6] = {0, 1000, 0, 1000000, 0, -1000};
    DatasetPtr dataset = memoryRaster(100, 100, gt, 3857);
    MeshTiler tiler(dataset.get(), TileGrid::GlobalGeodetic());
    EXPECT_NEAR(tiler.GetBounds().GetMinX(), 0.0, 1e-9);
    // Web Mercator x is the sphere's radius times the longitude in radians, so 100 columns of 1000
    // m end at 100000 / 6378137 radians.
    EXPECT_NEAR(tiler.GetBounds().GetMaxX(), 100000 / 6378137.0 * 180 / M_PI, 1e-9);
    // Inverse Mercator on the sphere. The raster reaches from y = 1000000 down 100 rows of 1000 m
    // to y = 900000.
    const auto latitude = [](double y) { return std::atan(std::sinh(y / 6378137.0)) * 180 / M_PI; };
    EXPECT_NEAR(tiler.GetBounds().GetMinY(), latitude(900000), 1e-9);
    EXPECT_NEAR(tiler.GetBounds().GetMaxY(), latitude(1000000), 1e-9);
    EXPECT_NEAR(tiler.GetResolution(), tiler.GetBounds().GetWidth() / 100, 1e-12);
}

TEST(GDALTiler, DatasetWithoutReferenceSystemIsRefused)
{
    ZKSmartTool::CZKTLGdalTool::GetInstance()->InitGDAL();
    DatasetPtr dataset(GetGDALDriverManager()->GetDriverByName("MEM")->Create("", 4, 4, 1, GDT_Float32, nullptr));
    double gt[6] = {0, 1, 0, 0, 0, -1};
    dataset->SetGeoTransform(gt);
    try {
        MeshTiler tiler(dataset.get(), TileGrid::GlobalGeodetic());
        // Reaching this line means the constructor accepted the dataset.
        FAIL() << "no exception";
    } catch (const ctb::CTBException& e) {
        EXPECT_STREQ(e.what(), "The source dataset does not have a spatial reference system assigned");
    }
}

// Collects the distinct vertex positions, so a test can compare them without depending on vertex
// order or on a position being repeated.
std::set<std::pair<double, double>> cornersOf(const ctb::MeshTile& tile)
{
    std::set<std::pair<double, double>> points;
    for (const auto& v : tile.vertices)
        points.insert({v.x, v.y});
    return points;
}

TEST(HeightMesh, FlatHeightsGiveTwoTrianglesFromLevelSevenAndALatticeBelow)
{
    const TileGrid grid = TileGrid::GlobalGeodetic();
    const std::vector<float> zeros(129 * 129, 0.0f);

    // Heights without relief leave nothing to refine: four corners and two triangles. The corners
    // are compared exactly, so they must carry the same doubles as TileBounds.
    const auto deep = HeightMesh::CreateMeshFromHeights(grid, TileCoordinate(7, 10, 20), zeros);
    EXPECT_EQ(deep->indices.size(), 6u);
    const Bounds<double> b = grid.TileBounds(TileCoordinate(7, 10, 20));
    EXPECT_EQ(cornersOf(*deep), (std::set<std::pair<double, double>>{{b.GetMinX(), b.GetMinY()},
                                                                     {b.GetMinX(), b.GetMaxY()},
                                                                     {b.GetMaxX(), b.GetMinY()},
                                                                     {b.GetMaxX(), b.GetMaxY()}}));

    // At this low level a flat tile still keeps a regular lattice: 128 cells / 16 = one vertex
    // every 8 samples, 17 a side, with two triangles in each of the 16 x 16 squares.
    const auto shallow = HeightMesh::CreateMeshFromHeights(grid, TileCoordinate(3, 1, 2), zeros);
    EXPECT_EQ(shallow->vertices.size(), 17u * 17u);
    EXPECT_EQ(shallow->indices.size(), 16u * 16u * 6u);
}

TEST(HeightMesh, ConstantHeightsWithMarginCoverTheTile)
{
    const TileGrid grid = TileGrid::GlobalGeodetic();
    const std::vector<float> heights(129 * 129, 250.0f);
    // Despite the margin in the input, the mesh has to end exactly on the tile's bounds and keep
    // the constant height.
    const auto tile = HeightMesh::CreateMeshWithMargin(grid, TileCoordinate(8, 3, 4), heights);
    const Bounds<double> b = grid.TileBounds(TileCoordinate(8, 3, 4));
    EXPECT_EQ(cornersOf(*tile), (std::set<std::pair<double, double>>{{b.GetMinX(), b.GetMinY()},
                                                                     {b.GetMinX(), b.GetMaxY()},
                                                                     {b.GetMaxX(), b.GetMinY()},
                                                                     {b.GetMaxX(), b.GetMaxY()}}));
    EXPECT_EQ(tile->indices.size(), 6u);
    for (const auto& vertex : tile->vertices)
        EXPECT_EQ(vertex.z, 250.0);
}

// Grid point of a mesh vertex placed over `bounds` with `cells` cells a side.
std::pair<int, int> gridPointOf(const ctb::Coordinate3D<double>& v, const Bounds<double>& bounds, int cells)
{
    // Inverts the placement of a vertex. Rows count from the north, as in the height array, and
    // rounding absorbs the floating-point error: x = 40.125 over 40 to 40.25 with 128 cells gives
    // column 64.
    return {static_cast<int>(std::lround((v.x - bounds.GetMinX()) / bounds.GetWidth() * cells)),
            static_cast<int>(std::lround((bounds.GetMaxY() - v.y) / bounds.GetHeight() * cells))};
}

// Records the strip's triangles, each as its sorted grid points.
class StripTriangles : public ctb::chunk::mesh
{
public:
    void Reset() override { strip.clear(); }
    void AddStripVertex(const ctb::chunk::heightfield&, int x, int y) override { strip.push_back({x, y}); }

    // Reads the strip as one triangle per run of three consecutive vertices and drops those that
    // repeat a point, which a strip uses to join separate pieces. Sorting removes the differences
    // in vertex order, and the multiset still notices a triangle that occurs twice.
    std::multiset<std::array<std::pair<int, int>, 3>> NonDegenerate() const
    {
        std::multiset<std::array<std::pair<int, int>, 3>> triangles;
        for (std::size_t i = 2; i < strip.size(); ++i) {
            std::array<std::pair<int, int>, 3> t = {strip[i - 2], strip[i - 1], strip[i]};
            std::sort(t.begin(), t.end());
            // Equal points are neighbours after sorting, so two comparisons find any repetition.
            if (t[0] != t[1] && t[1] != t[2])
                triangles.insert(t);
        }
        return triangles;
    }

    std::vector<std::pair<int, int>> strip;
};

TEST(WrapperMesh, KeepsEveryCoveringStripTriangleAndNoDegenerateOne)
{
    const Bounds<double> bounds(40.0, 10.0, 40.25, 10.25);
    std::vector<float> hill(129 * 129);
    for (int y = 0; y < 129; ++y)
        for (int x = 0; x < 129; ++x)
            hill[y * 129 + x] = float(300 * std::exp(-((x - 70) * (x - 70) + (y - 50) * (y - 50)) / 400.0) +
                                      20 * std::sin(x * 0.3) * std::cos(y * 0.2));
    for (const std::vector<float>& heights : {hill, std::vector<float>(129 * 129, 0.0f)}) {
        ctb::chunk::heightfield field(heights.data(), 129);
        field.ComputeLevels(5.0, true);
        StripTriangles strip;
        // Both receivers are fed from the same computed levels, so a difference in triangles can
        // come only from how the receiver handles the strip.
        field.BuildMesh(strip);
        ctb::MeshTile tile(TileCoordinate(9, 0, 0));
        // The receiver fills the tile's vertex and index lists and places points by the bounds and
        // cell sizes passed here; the tile's own coordinate takes no part in this comparison.
        ctb::WrapperMesh receiver(bounds, tile.vertices, tile.indices, bounds.GetWidth() / 128,
                                  bounds.GetHeight() / 128);
        field.BuildMesh(receiver);

        std::multiset<std::array<std::pair<int, int>, 3>> triangles;
        double winding = 0;
        for (std::size_t t = 0; t + 2 < tile.indices.size(); t += 3) {
            const auto& a = tile.vertices[tile.indices[t]];
            const auto& b = tile.vertices[tile.indices[t + 1]];
            const auto& c = tile.vertices[tile.indices[t + 2]];
            std::array<std::pair<int, int>, 3> points = {gridPointOf(a, bounds, 128), gridPointOf(b, bounds, 128),
                                                         gridPointOf(c, bounds, 128)};
            std::sort(points.begin(), points.end());
            EXPECT_TRUE(points[0] != points[1] && points[1] != points[2]) << "degenerate triangle " << t / 3;
            triangles.insert(points);
            // One winding throughout.
            const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            // The first triangle sets the sign the others must share. A zero area fails as well,
            // because its product is not above 0.
            if (winding == 0)
                winding = area;
            EXPECT_GT(area * winding, 0) << "triangle " << t / 3;
        }
        EXPECT_EQ(triangles, strip.NonDegenerate());
        for (const auto& vertex : tile.vertices) {
            const auto [x, y] = gridPointOf(vertex, bounds, 128);
            // Heights are stored row by row from the north, 129 to a row, and must come through
            // unchanged.
            EXPECT_EQ(vertex.z, heights[y * 129 + x]);
        }
    }
}

}  // namespace
