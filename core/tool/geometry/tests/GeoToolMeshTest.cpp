/*
 * Builds small meshes with known answers (boxes, spheres, roads, pipes, sweeps, extrusions,
 * polygons, terrain blocks) and checks counts, positions and facing, along with arc breaking,
 * vertex normals and voxel centres. Inputs are short polylines or point lists, with an arc given
 * as a bulge on a point. Solids go through AnalyseMesh, whose closed flag and positive volume
 * together show that the faces leave no gap and point outward; flat meshes are checked by the z
 * sign of a cross product. The tests share constants and helpers but no changing state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/detail/VoxelizeToPoints.h"
#include "core/tool/geometry/tests/GeoToolTestSupport.h"
#include "platform/geomodel/CZKIMLineSegment.h"

namespace {

using namespace geotooltest;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::translate_transf;
using ZKSmartZkg::SZKLGZkgGeoPipe;

constexpr double kMeshPi = 3.14159265358979323846;
// A bulge is the tangent of a quarter of the arc's angle: 90 degrees gives tan(22.5 degrees),
// about 0.414, and a half circle gives tan(45 degrees) = 1.
const double kQuarterBulge = std::tan(kMeshPi / 8.0);

CZKIMPolyline polyline(const std::vector<CZKIMPosition>& points, bool closed = false)
{
    return CZKIMPolyline(points, closed);
}

void expectPositionNear(const CZKIMPosition& actual, const CZKIMPosition& expected, double tol = 1e-9)
{
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tol);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tol);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tol);
}

TEST(GeoToolMesh, BoxIsClosedOutwardAndSpansItsSize)
{
    SZKLGZkgGeoTrangle box;
    ASSERT_TRUE(CZKTLGeoTool::GenerateBoxMesh(CZKIMVector(2, 4, 3), box));
    // Six faces of four corners give 24 vertices rather than 8: a corner is repeated for each face
    // that meets there, so that it can carry that face's normal. Two triangles a face give 12 * 3
    // = 36 indices.
    EXPECT_EQ(box.positions.size(), 24u);
    EXPECT_EQ(box.normals.size(), 24u);
    EXPECT_EQ(box.indices.size(), 36u);
    EXPECT_TRUE(box.uvs.empty());
    CZKIMPosition low(1e9, 1e9, 1e9), high(-1e9, -1e9, -1e9);
    for (const auto& p : box.positions) {
        low = CZKIMPosition(std::min(low.GetX(), p.GetX()), std::min(low.GetY(), p.GetY()), std::min(low.GetZ(), p.GetZ()));
        high = CZKIMPosition(std::max(high.GetX(), p.GetX()), std::max(high.GetY(), p.GetY()),
                             std::max(high.GetZ(), p.GetZ()));
    }
    // The box is centred in x and y but stands on z = 0, so size (2, 4, 3) reaches from (-1, -2,
    // 0) to (1, 2, 3).
    expectPositionNear(low, {-1, -2, 0});
    expectPositionNear(high, {1, 2, 3});
    const MeshShape shape = AnalyseMesh(box);
    EXPECT_TRUE(shape.closed);
    EXPECT_NEAR(shape.volume, 24.0, 1e-9);
    // Every vertex normal is the normal its triangles face.
    for (std::size_t t = 0; t < box.indices.size(); t += 3) {
        const auto& p = box.positions;
        const auto* i = &box.indices[t];
        const CZKIMVector face = ((p[i[1]] - p[i[0]]) * (p[i[2]] - p[i[0]])).normalise();
        EXPECT_EQ(face, box.normals[i[0]]);
    }
}

TEST(GeoToolMesh, SphereCountsAndPole)
{
    SZKLGZkgGeoTrangle sphere;
    ASSERT_TRUE(CZKTLGeoTool::GenerateSphereMesh(CZKIMPosition(1, 2, 3), 2.0f, 5, 3, sphere));
    // Five columns by three rows make 15 vertices, and 4 * 2 cells of two triangles make 16. Cells
    // at the poles count in full, although one triangle of each has no area there.
    EXPECT_EQ(sphere.positions.size(), 15u);
    EXPECT_EQ(sphere.normals.size(), 15u);
    EXPECT_EQ(sphere.uvs.size(), 15u);
    EXPECT_EQ(sphere.indices.size(), 16u * 3);
    expectPositionNear(sphere.positions[0], {1, 2, 5}, 1e-6);
    EXPECT_EQ(sphere.uvs[0].u, 0.0);
    EXPECT_EQ(sphere.uvs[0].v, 1.0);
    for (int j = 0; j < 5; ++j)
        expectPositionNear(sphere.positions[10 + j], {1, 2, 1}, 1e-6);
}

TEST(GeoToolMesh, FineSphereIsClosedAndOutward)
{
    SZKLGZkgGeoTrangle sphere;
    ASSERT_TRUE(CZKTLGeoTool::GenerateSphereMesh(CZKIMPosition(0, 0, 0), 1.0f, 33, 17, sphere));
    const MeshShape shape = AnalyseMesh(sphere);
    EXPECT_TRUE(shape.closed);
    EXPECT_NEAR(shape.volume, 4.0 / 3.0 * kMeshPi, 0.1);
}

TEST(GeoToolMesh, SphereWithOneRowOrColumnHasFiniteVerticesAndNoTriangles)
{
    // The grid has (columns - 1) * (rows - 1) cells, which is zero or negative here, and a
    // coordinate scaled by a count minus one could divide by zero. The call still succeeds, even
    // with no vertices at all for {0, 4}.
    for (const auto& [columns, rows] : {std::pair{1, 5}, std::pair{5, 1}, std::pair{1, 1}, std::pair{0, 4}}) {
        SZKLGZkgGeoTrangle sphere;
        ASSERT_TRUE(CZKTLGeoTool::GenerateSphereMesh(CZKIMPosition(0, 0, 0), 1.0f, columns, rows, sphere));
        EXPECT_EQ(sphere.positions.size(), static_cast<std::size_t>(columns * rows));
        EXPECT_TRUE(sphere.indices.empty());
        for (const auto& p : sphere.positions)
            EXPECT_TRUE(IsFinite(p));
        for (const auto& uv : sphere.uvs)
            EXPECT_TRUE(std::isfinite(uv.u) && std::isfinite(uv.v));
    }
}

TEST(GeoToolMesh, RoadOfTwoPoints)
{
    SZKLGZkgGeoTrangle road;
    ASSERT_TRUE(CZKTLGeoTool::GenerateRoadMesh(polyline({{0, 0, 0}, {10, 0, 0}}), 2.0f, road));
    // Each path point gives two vertices half the width away, first to the right of the direction
    // of travel (y = -1), then to the left (y = 1).
    const std::vector<CZKIMPosition> expected = {{0, -1, 0}, {0, 1, 0}, {10, -1, 0}, {10, 1, 0}};
    EXPECT_EQ(road.positions, expected);
    const std::vector<std::pair<double, double>> uvs = {{0, 0}, {0, 1}, {0.5, 0}, {0.5, 1}};
    ASSERT_EQ(road.uvs.size(), uvs.size());
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        EXPECT_EQ(road.uvs[i].u, uvs[i].first);
        EXPECT_EQ(road.uvs[i].v, uvs[i].second);
    }
    // The index order decides the facing. For 3, 1, 0 the edges from vertex 3 are (-10, 0) and
    // (-10, -2), whose cross product has z = (-10)(-2) - 0 = 20, so the triangle faces up.
    EXPECT_EQ(road.indices, (std::vector<std::int32_t>{3, 1, 0, 3, 0, 2}));
    EXPECT_TRUE(road.normals.empty());
}

TEST(GeoToolMesh, RoadFacesUpAndStaysFiniteAtDegenerateSpans)
{
    const std::vector<std::vector<CZKIMPosition>> paths = {
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},  // bends
        {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}},                // repeated first point
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}},   // repeated inner point
        {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}},                // turns straight back: folds over itself
    };
    for (const auto& path : paths) {
        // True for the last path alone: the second also has three points but ends away from its
        // start. A folded road lies over itself, so its facing is skipped and finiteness still
        // checked.
        const bool folds = path.size() == 3 && path[2] == path[0];
        SZKLGZkgGeoTrangle road;
        ASSERT_TRUE(CZKTLGeoTool::GenerateRoadMesh(polyline(path), 2.0f, road));
        EXPECT_EQ(road.positions.size(), 2 * path.size());
        for (const auto& p : road.positions)
            EXPECT_TRUE(IsFinite(p));
        if (folds)
            continue;
        for (std::size_t t = 0; t < road.indices.size(); t += 3) {
            const auto& p = road.positions;
            const auto* i = &road.indices[t];
            // Zero has to pass too, because a repeated point makes a span of no length whose
            // triangles have no area.
            EXPECT_GE(((p[i[1]] - p[i[0]]) * (p[i[2]] - p[i[0]])).GetZ(), -1e-9);
        }
    }
    SZKLGZkgGeoTrangle none;
    EXPECT_FALSE(CZKTLGeoTool::GenerateRoadMesh(polyline({{0, 0, 0}}), 2.0f, none));
}

TEST(GeoToolMesh, ArcBreaking)
{
    std::vector<CZKIMPosition> quarter;
    CZKTLGeoTool::BreakArcToPtAry({1, 0, 0}, {0, 1, 0}, kQuarterBulge, {0, 0, 1}, quarter);
    ASSERT_EQ(quarter.size(), 12u);
    expectPositionNear(quarter.front(), {1, 0, 0});
    expectPositionNear(quarter.back(), {0, 1, 0});
    for (const auto& p : quarter) {
        EXPECT_NEAR(p.AsVector().len(), 1.0, 1e-9);
        EXPECT_GE(p.GetX(), -1e-9);
        EXPECT_GE(p.GetY(), -1e-9);
    }

    // A negative bulge runs clockwise: the short arc through the lower right quadrant.
    std::vector<CZKIMPosition> clockwise;
    CZKTLGeoTool::BreakArcToPtAry({0, -1, 0}, {1, 0, 0}, -kQuarterBulge, {0, 0, 1}, clockwise);
    ASSERT_EQ(clockwise.size(), 12u);
    expectPositionNear(clockwise.back(), {1, 0, 0});
    for (const auto& p : clockwise) {
        EXPECT_GE(p.GetX(), -1e-9);
        EXPECT_LE(p.GetY(), 1e-9);
    }

    std::vector<CZKIMPosition> tiny;
    // The ends are about 0.07 apart. So small an arc yields no points, not even its ends, so a
    // caller that needs them has to add them.
    CZKTLGeoTool::BreakArcToPtAry({0.05, 0, 0}, {0, 0.05, 0}, kQuarterBulge, {0, 0, 1}, tiny);
    EXPECT_TRUE(tiny.empty());
}

TEST(GeoToolMesh, PolylineBreaking)
{
    CZKIMPolyline almostStraight;
    // A point's bulge belongs to the span that starts there. At 0.0005 the arc leaves its chord of
    // 10 by 0.0005 * 10 / 2 = 0.0025, which is treated as straight, so just the two ends come out.
    almostStraight.AddPoint({0, 0, 0}, 0.0005);
    almostStraight.AddPoint({10, 0, 0}, 0.0);
    std::vector<CZKIMPosition> points;
    CZKTLGeoTool::BreakPolyToPtAry(&almostStraight, points);
    EXPECT_EQ(points, (std::vector<CZKIMPosition>{{0, 0, 0}, {10, 0, 0}}));

    // A closed square ends where it starts; a segment gives its ends; an arc curve gives nothing.
    points.clear();
    const CZKIMPolyline square = polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
    CZKTLGeoTool::BreakCurveToPtAry(&square, points);
    EXPECT_EQ(points.size(), 5u);
    EXPECT_EQ(points.front(), points.back());
    points.clear();
    const CZKIMLineSegment segment({0, 0, 0}, {0, 0, 5});
    CZKTLGeoTool::BreakCurveToPtAry(&segment, points);
    EXPECT_EQ(points.size(), 2u);
}

// A pipe's section of four quarter arcs of radius 1 has 45 points.
TEST(GeoToolMesh, StraightPipeIsClosedAndOutward)
{
    SZKLGZkgGeoPipe pipe;
    pipe.points = {{0, 0, 0}, {0, 0, 10}};
    pipe.radius = 1.0;
    for (bool shared : {true, false}) {
        SZKLGZkgGeoTrangle set;
        ASSERT_TRUE(CZKTLGeoTool::GenerateGeoPipeMesh(pipe, set, shared));
        // Two rings of 45 points give 90 vertices. Without sharing, the caps get rings of their
        // own, which adds another 2 * 45; the triangle count stays the same.
        EXPECT_EQ(set.positions.size(), shared ? 90u : 180u);
        // A ring of 45 points has 44 sides, as its last point repeats the first. The wall takes 44
        // * 2 = 88 triangles, and a cap with 44 corners takes 44 - 2 = 42.
        EXPECT_EQ(set.indices.size(), (88u + 2 * 42u) * 3);
        const MeshShape shape = AnalyseMesh(set);
        EXPECT_TRUE(shape.closed);
        EXPECT_NEAR(shape.volume, kMeshPi * 10.0, 0.2);  // a 44-gon of radius 1 is a little smaller
    }
}

struct SweepCase
{
    const char* name;
    CZKIMPolyline path;
};

std::vector<SweepCase> sweepCases()
{
    const double c45 = std::cos(kMeshPi / 4.0) * 10.0;
    CZKIMPolyline uTurn;  // a 180 degree arc between two straight runs
    uTurn.AddPoint({0, 0, 0});
    // Bulge 1 bends the span from here to (20, 10, 0) into a half circle of radius 5, so the sweep
    // turns in short steps instead of at one corner.
    uTurn.AddPoint({20, 0, 0}, 1.0);
    uTurn.AddPoint({20, 10, 0});
    uTurn.AddPoint({0, 10, 0});
    return {
        {"bend45", polyline({{0, 0, 0}, {10, 0, 0}, {10 + c45, c45, 0}})},
        {"bend180", uTurn},
        {"bend90vertical", polyline({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}})},
    };
}

TEST(GeoToolMesh, SweptSectionsAtBendsAreClosedAndOutward)
{
    const CZKIMPolyline section = polyline({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true);
    for (const SweepCase& sweep : sweepCases()) {
        for (bool shared : {true, false}) {
            SCOPED_TRACE(std::string(sweep.name) + (shared ? " shared" : " own caps"));
            SZKLGZkgGeoTrangle set;
            ASSERT_TRUE(CZKTLGeoTool::ExSectAlongCurveToTrangle(&section, &sweep.path, set, shared));
            const MeshShape shape = AnalyseMesh(set);
            EXPECT_TRUE(shape.closed);
            EXPECT_GT(shape.volume, 0.0);
            for (const auto& p : set.positions)
                EXPECT_TRUE(IsFinite(p));
        }
    }
}

TEST(GeoToolMesh, SweepOfClosedPathMatchesSeamAndOfRepeatedPointCopiesRing)
{
    const CZKIMPolyline section = polyline({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, true);
    // The last point misses the first by 0.0005. The path still counts as closed, so its two end
    // rings must coincide or the tube would show a seam.
    const CZKIMPolyline loop = polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0.0005}});
    SZKLGZkgGeoTrangle tube;
    ASSERT_TRUE(CZKTLGeoTool::ExSectAlongCurveToTrangle(&section, &loop, tube, true));
    // The closed square gives 5 points a ring, its first one repeated, so the fifth ring of the
    // loop starts at vertex 4 * 5 = 20.
    const std::size_t c = 5;
    for (std::size_t k = 0; k < c; ++k)
        EXPECT_EQ(tube.positions[k], tube.positions[4 * c + k]);

    // The span between the two equal points has no direction of its own, so ring 2 (vertices 10 to
    // 14) repeats ring 1 (5 to 9).
    const CZKIMPolyline repeated = polyline({{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 10}});
    SZKLGZkgGeoTrangle set;
    ASSERT_TRUE(CZKTLGeoTool::ExSectAlongCurveToTrangle(&section, &repeated, set, true));
    for (std::size_t k = 0; k < c; ++k)
        EXPECT_EQ(set.positions[c + k], set.positions[2 * c + k]);
    for (const auto& p : set.positions)
        EXPECT_TRUE(IsFinite(p));

    // A path turning straight back, and one whose first span has no length, stay finite.
    for (const auto& path : {polyline({{0, 0, 0}, {0, 0, 10}, {0, 0, 0}}),
                             polyline({{0, 0, 0}, {0, 0, 0}, {0, 0, 10}})}) {
        SZKLGZkgGeoTrangle odd;
        ASSERT_TRUE(CZKTLGeoTool::ExSectAlongCurveToTrangle(&section, &path, odd, true));
        for (const auto& p : odd.positions)
            EXPECT_TRUE(IsFinite(p));
    }
    SZKLGZkgGeoTrangle none;
    const CZKIMPolyline onePoint = polyline({{0, 0, 0}});
    EXPECT_FALSE(CZKTLGeoTool::ExSectAlongCurveToTrangle(&section, &onePoint, none, true));
    const CZKIMPolyline twoPoints = polyline({{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(CZKTLGeoTool::ExSectAlongCurveToTrangle(&twoPoints, &repeated, none, true));
    EXPECT_TRUE(none.positions.empty());
}

TEST(GeoToolMesh, ExtrusionOfConcaveOutlineIsClosedAndOutward)
{
    // An L-shaped ring of area 3, counter-clockwise.
    const std::vector<CZKIMPosition> ring = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    SZKLGZkgGeoTrangle prism;
    // The transform places the second ring 4 above the first. Walls and caps share both rings,
    // hence 2 * 6 = 12 vertices, and area 3 times height 4 gives the volume of 12.
    ASSERT_TRUE(CZKTLGeoTool::ExToTriangle(translate_transf(CZKIMVector(0, 0, 4)), ring, prism));
    EXPECT_EQ(prism.positions.size(), 12u);
    const MeshShape shape = AnalyseMesh(prism);
    EXPECT_TRUE(shape.closed);
    EXPECT_NEAR(shape.volume, 12.0, 1e-9);
}

TEST(GeoToolMesh, PolygonTriangulationFacesUp)
{
    const std::vector<CZKIMPosition> square = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    for (bool clockwise : {false, true}) {
        std::vector<CZKIMPosition> points = square;
        if (clockwise)
            std::reverse(points.begin(), points.end());
        SZKLGZkgGeoTrangle set;
        // A leftover vertex shows that the call replaces old positions instead of appending to
        // them.
        set.positions = {{9, 9, 9}};
        ASSERT_TRUE(CZKTLGeoTool::SplitePolylineToTrangle(polyline(points, true), set));
        EXPECT_EQ(set.positions, points);
        EXPECT_EQ(set.indices.size(), 6u);
        for (std::size_t t = 0; t < set.indices.size(); t += 3) {
            const auto& p = set.positions;
            const auto* i = &set.indices[t];
            // Both input orders must face up. The positions keep the order given, so for clockwise
            // points it is the index order that has to turn round.
            EXPECT_GT(((p[i[1]] - p[i[0]]) * (p[i[2]] - p[i[0]])).GetZ(), 0.0);
        }
        // Texture coordinates follow the points' own order.
        ASSERT_EQ(set.uvs.size(), 4u);
        // Coordinates are scaled by the outline's extent, 2 in x and 1 in y, so the corner (2, 1)
        // gets u = 1 and v = 1.
        EXPECT_EQ(set.uvs[0].u, points[0].GetX() / 2.0);
        EXPECT_EQ(set.uvs[0].v, points[0].GetY());
    }
    // A vertical polygon has no Y extent: its v stays finite.
    SZKLGZkgGeoTrangle wall;
    ASSERT_TRUE(CZKTLGeoTool::SplitePolylineToTrangle(polyline({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, true), wall));
    for (const auto& uv : wall.uvs)
        EXPECT_EQ(uv.v, 0.0);
    SZKLGZkgGeoTrangle none;
    EXPECT_FALSE(CZKTLGeoTool::SplitePolylineToTrangle(polyline({{0, 0, 0}, {1, 0, 0}}), none));
}

TEST(GeoToolMesh, FlatTerrainOnlyForFourCorners)
{
    const std::vector<CZKIMPosition> corners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    SZKLGZkgGeoTrangle block;
    CZKTLGeoTool::CreateFlatTerrainTrangle(corners, block);
    // Four corners at two levels give 8 vertices, the first one 50 below its corner. The 30
    // indices are 10 triangles, where a whole box would need 12.
    EXPECT_EQ(block.positions.size(), 8u);
    EXPECT_EQ(block.uvs.size(), 8u);
    EXPECT_EQ(block.indices.size(), 30u);
    EXPECT_EQ(block.positions[0], CZKIMPosition(0, 0, -50));
    for (std::size_t n : {3u, 5u}) {
        std::vector<CZKIMPosition> other(n, CZKIMPosition());
        SZKLGZkgGeoTrangle empty;
        CZKTLGeoTool::CreateFlatTerrainTrangle(other, empty);
        EXPECT_TRUE(empty.positions.empty());
    }
}

TEST(GeoToolMesh, VertexNormalsAreAreaWeightedAndDefined)
{
    SZKLGZkgGeoTrangle set;
    // Triangles of areas 1 and 3 in the plane z = x, sharing vertex 0; vertex 4 unused;
    // triangle 3 is degenerate.
    set.positions = {{0, 0, 0}, {2, 0, 2}, {0, 1, 0}, {0, -3, 0}, {5, 5, 5}, {7, 7, 7}};
    set.indices = {0, 1, 2, 0, 3, 1, 5, 5, 5};
    set.normals = {{1, 1, 1}};
    CZKTLGeoTool::GenerateGeoTrangleNormal(set);
    ASSERT_EQ(set.normals.size(), set.positions.size());
    // The cross products of the two triangles are (-2, 0, 2) and (-6, 0, 6); their sum (-8, 0, 8)
    // points along (-1, 0, 1).
    const CZKIMVector plane = CZKIMVector(-1, 0, 1).normalise();
    EXPECT_TRUE(set.normals[0].IsEqual(plane, 1e-12));
    // Vertices 4 and 5 gather no area. Normalising a zero sum would divide by zero, so their
    // normals have to stay zero vectors.
    EXPECT_EQ(set.normals[4], CZKIMVector());
    EXPECT_EQ(set.normals[5], CZKIMVector());
}

TEST(GeoToolMesh, VoxeliserReportsEachCentreOnceAndSkipsDegenerateTriangles)
{
    using ZKSmartTool::detail::Float3;
    using ZKSmartTool::detail::VoxelizeToPoints;
    const std::vector<Float3> positions = {{0.1f, 0.1f, 0.5f}, {1.9f, 0.1f, 0.5f}, {0.1f, 1.9f, 0.5f},
                                           {1.9f, 1.9f, 0.5f}, {5, 5, 5}};
    const Float3 size = {1, 1, 1};
    const auto two = VoxelizeToPoints(positions, {0, 1, 2, 1, 3, 2}, size, 0.1f);
    const auto one = VoxelizeToPoints(positions, {0, 1, 2}, size, 0.1f);
    // The two triangles share the edge between vertices 1 and 2, so voxels along it are met twice.
    // A centre reported twice would leave this set smaller than the list.
    std::set<std::tuple<float, float, float>> unique;
    for (const auto& c : two)
        unique.emplace(c[0], c[1], c[2]);
    EXPECT_EQ(unique.size(), two.size());
    EXPECT_GE(two.size(), one.size());
    EXPECT_FALSE(one.empty());
    // The plane z = 0.5 touches voxels centred at z = 0 and z = 1 (boxes widened by the precision).
    for (const auto& c : two) {
        // With size 1 the voxels centred at 0 and 1 span -0.5 to 0.5 and 0.5 to 1.5, so the plane
        // lies on their common face. Centres are whole numbers here, which makes exact comparison
        // sound.
        EXPECT_TRUE(c[2] == 0.0f || c[2] == 1.0f);
        EXPECT_GE(c[0], 0.0f);
        EXPECT_LE(c[0], 2.0f);
    }
    // Three inputs that give no points: triangles without area, an index past the five positions,
    // and a voxel size of zero in x.
    EXPECT_TRUE(VoxelizeToPoints(positions, {4, 4, 4, 0, 0, 1}, size, 0.1f).empty());
    EXPECT_TRUE(VoxelizeToPoints(positions, {0, 1, 9}, size, 0.1f).empty());
    EXPECT_TRUE(VoxelizeToPoints(positions, {0, 1, 2}, {0, 1, 1}, 0.1f).empty());
}

TEST(GeoToolMesh, PolylineHelpers)
{
    const CZKIMPolyline raised = polyline({{0, 0, 3}, {1, 0, 4}, {1, 1, 5}});
    const CZKIMPolyline flat = CZKTLGeoTool::ProjectPolylineToZPlan(raised, 7.0);
    for (const auto& p : flat.GetPoints())
        EXPECT_EQ(p.GetZ(), 0.0);
    // The points (0, 0), (1, 0), (1, 1) run counter-clockwise, which gives +z. Two points span no
    // plane, so a caller must expect a zero vector.
    EXPECT_EQ(CZKTLGeoTool::GetPolylineNormal(flat), CZKIMVector(0, 0, 1));
    EXPECT_EQ(CZKTLGeoTool::GetPolylineNormal(polyline({{0, 0, 0}, {1, 0, 0}})), CZKIMVector());
}

}  // namespace
