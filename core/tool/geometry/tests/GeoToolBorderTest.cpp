/*
 * Checks the CZKTLGeoTool functions that enclose geometry in an upright prism, along with its
 * convex hull, plane and frame helpers. A prism is an SZKTLBorderInfo: a closed clockwise ring in
 * XY, a bottom and a height, where an empty ring with height -1 stands for no prism. Most prism
 * tests start from squareBorder, then merge, transform or convert the result and compare rings
 * through expectRing. The later tests cover planes as four numbers, Euler angles, conjugation by a
 * frame, flattening to XY and merging of surface maps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace {

using namespace ZKSmartPyramid;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPlane;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

const double kPi = std::acos(-1.0);

// Compares X and Y only, point by point, so the starting point and direction of the ring matter
// while Z is ignored.
void expectRing(const std::vector<CZKIMPosition>& ring, const std::vector<std::pair<double, double>>& expected)
{
    // A failed assertion leaves only this helper, not the calling test, but it keeps the loop from
    // reading past the end of expected.
    ASSERT_EQ(ring.size(), expected.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        EXPECT_NEAR(ring[i].GetX(), expected[i].first, 1e-12) << "point " << i;
        EXPECT_NEAR(ring[i].GetY(), expected[i].second, 1e-12) << "point " << i;
    }
}

// Gives a size x size footprint with one corner at the origin, reaching from bottom to bottom +
// height. Its ring has 5 points because the first is repeated at the end.
SZKTLBorderInfo squareBorder(double size, double bottom, double height)
{
    SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(CZKIMBoundingBox(CZKIMPosition(0, 0, bottom), CZKIMPosition(size, size, bottom + height)),
                                   CZKIMTransf(), border);
    return border;
}

TEST(BorderVolumeTest, BoxGivesClockwiseRingEndingWithPivotAndPrism)
{
    SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(2, 3, 5)), CZKIMTransf(),
                                   border);
    EXPECT_DOUBLE_EQ(border.bottom, 0.0);
    EXPECT_DOUBLE_EQ(border.height, 5.0);
    // The ring starts at the smallest X with the larger Y, then goes right, down and left, which
    // is clockwise seen from +Z.
    expectRing(border.border, {{0, 3}, {2, 3}, {2, 0}, {0, 0}, {0, 3}});

    SZKTLBorderInfo moved;
    CZKTLGeoTool::GetBoxBorderInfo(CZKIMBoundingBox(CZKIMPosition(0, 0, 0), CZKIMPosition(2, 3, 5)),
                                   ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(10, 0, -1)), moved);
    EXPECT_DOUBLE_EQ(moved.bottom, -1.0);
    EXPECT_DOUBLE_EQ(moved.height, 5.0);
    expectRing(moved.border, {{10, 3}, {12, 3}, {12, 0}, {10, 0}, {10, 3}});
}

TEST(BorderVolumeTest, MaterialMapPrismCoversTrianglesAndStepLines)
{
    MatMap map;
    SZKLGZkgGeoTrangle set;
    set.positions = {{0, 0, 1}, {4, 0, 2}, {0, 4, 3}};
    set.indices = {0, 1, 2};
    map[SZKTLMat()].AddGeoTrangle(set);
    // The line supplies both the fourth footprint corner (4, 4) and the lowest Z. Without it the
    // ring would be a triangle and the bottom 1.
    map[SZKTLMat()].stepLine.points = {{4, 4, -2}, {4, 4, 0}};

    SZKTLBorderInfo border;
    CZKTLGeoTool::GetMatMapBorderInfo(map, border);
    EXPECT_DOUBLE_EQ(border.bottom, -2.0);
    // Z runs from -2 on the line to 3 on the triangle.
    EXPECT_DOUBLE_EQ(border.height, 5.0);
    expectRing(border.border, {{0, 4}, {4, 4}, {4, 0}, {0, 0}, {0, 4}});

    SZKTLMatMapGether gether;
    gether.matMap = map;
    // The second placement lifts the same geometry to 8..13, so both together span -2..13, a
    // height of 15.
    gether.transfs = {CZKIMTransf(), ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(0, 0, 10))};
    SZKTLBorderInfo placed;
    CZKTLGeoTool::GetMatMapGetherAryBorderInfo({gether}, placed);
    EXPECT_DOUBLE_EQ(placed.bottom, -2.0);
    EXPECT_DOUBLE_EQ(placed.height, 15.0);
}

TEST(BorderVolumeTest, PointsOnOneVerticalLineGiveNoFootprint)
{
    MatMap map;
    map[SZKTLMat()].stepLine.points = {{1, 1, 0}, {1, 1, 7}};
    SZKTLBorderInfo border;
    CZKTLGeoTool::GetMatMapBorderInfo(map, border);
    // The points coincide in XY, so there is no ring, yet the Z range is still filled in. An empty
    // ring therefore does not imply a height of -1.
    EXPECT_TRUE(border.border.empty());
    EXPECT_DOUBLE_EQ(border.height, 7.0);

    SZKTLBorderInfo none;
    CZKTLGeoTool::GetMatMapBorderInfo(MatMap(), none);
    EXPECT_TRUE(none.border.empty());
    EXPECT_DOUBLE_EQ(none.height, -1.0);
}

TEST(ConvexHullTest, HullCases)
{
    // The odd point is a marker that shows whether a failed call touches the output.
    std::vector<CZKIMPosition> hull = {{9, 9, 9}};
    EXPECT_FALSE(CZKTLGeoTool::GetConvexHull({{1, 1, 0}}, hull));
    EXPECT_EQ(hull.size(), 1u) << "a failed hull leaves the output";
    EXPECT_FALSE(CZKTLGeoTool::GetConvexHull({{1, 1, 0}, {1, 1, 5}}, hull)) << "no extent in XY";

    ASSERT_TRUE(CZKTLGeoTool::GetConvexHull({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, {1, 0, 0}}, hull));
    // The hull leaves its first point unrepeated, so a square has 4 points here and 5 as a border
    // ring.
    expectRing(hull, {{0, 2}, {2, 2}, {2, 0}, {0, 0}});  // centre and edge point dropped

    // Points on one line have no area, so the hull becomes a thin rectangle around them: X from
    // -0.1 to 3.1 and Y from -0.1 to 0.1.
    ASSERT_TRUE(CZKTLGeoTool::GetConvexHull({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, hull));
    ASSERT_FALSE(hull.empty());
    for (const CZKIMPosition& p : hull) {
        EXPECT_NEAR(std::fabs(p.GetY()), 0.1, 1e-12) << "rectangle 0.1 to each side";
        EXPECT_TRUE(std::fabs(p.GetX() + 0.1) < 1e-12 || std::fabs(p.GetX() - 3.1) < 1e-12) << "0.1 beyond the ends";
    }

    CZKIMPolyline poly;
    CZKTLGeoTool::GetPolyConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, poly);
    EXPECT_EQ(poly.CountOfPoint(), 3);
    // The polyline is closed by its flag, not by a repeated point, hence 3 points for a triangle.
    EXPECT_TRUE(poly.GetClosedFlag());
}

TEST(BorderVolumeTest, AddBorderInfoMergesOnlyValidBorders)
{
    SZKTLBorderInfo target = squareBorder(1, 2, 3);
    SZKTLBorderInfo other = squareBorder(2, -1, 1);
    CZKTLGeoTool::AddBorderInfo(target, other);
    // The target spans Z 2..5 and the other -1..0. The union is -1..5, including the gap between
    // them, so the height is 6.
    EXPECT_DOUBLE_EQ(target.bottom, -1.0);
    EXPECT_DOUBLE_EQ(target.height, 6.0);
    expectRing(target.border, {{0, 2}, {2, 2}, {2, 0}, {0, 0}, {0, 2}});

    SZKTLBorderInfo unchanged = squareBorder(1, 2, 3);
    CZKTLGeoTool::AddBorderInfo(unchanged, SZKTLBorderInfo());
    EXPECT_DOUBLE_EQ(unchanged.bottom, 2.0) << "an invalid other changes nothing";
    EXPECT_EQ(unchanged.border.size(), 5u);

    SZKTLBorderInfo empty;
    CZKTLGeoTool::AddBorderInfo(empty, SZKTLBorderInfo());
    EXPECT_TRUE(empty.border.empty());
    EXPECT_DOUBLE_EQ(empty.height, -1.0);
    // Merging into a border without a ring takes over the other one, and the initial height of -1
    // does not enter the range.
    CZKTLGeoTool::AddBorderInfo(empty, other);
    EXPECT_EQ(empty.border.size(), other.border.size());
    EXPECT_DOUBLE_EQ(empty.bottom, -1.0);
}

TEST(BorderVolumeTest, TransfBorderInfoRotatesThePrism)
{
    SZKTLBorderInfo border = squareBorder(1, 0, 2);
    // A quarter turn about X swaps the Y and Z extents: the depth of 1 becomes the height, and the
    // height of 2 becomes the depth.
    CZKTLGeoTool::TransfBorderInfo(ZKIM::GeometryPrimitiveResource::rotate_transf(kPi / 2, CZKIMVector::XAxis), border);
    EXPECT_NEAR(border.bottom, 0.0, 1e-12);
    EXPECT_NEAR(border.height, 1.0, 1e-12);
    CZKIMBoundingBox box;
    for (const CZKIMPosition& p : border.border)
        box.AddPosition(p);
    EXPECT_NEAR(box.HighPt().GetX() - box.LowPt().GetX(), 1.0, 1e-12);
    EXPECT_NEAR(box.HighPt().GetY() - box.LowPt().GetY(), 2.0, 1e-12);

    SZKTLBorderInfo same = squareBorder(1, 0, 2);
    CZKTLGeoTool::TransfBorderInfo(CZKIMTransf(), same);
    EXPECT_EQ(same.border.size(), 5u);

    SZKTLBorderInfo empty;
    empty.height = 4;
    CZKTLGeoTool::TransfBorderInfo(ZKIM::GeometryPrimitiveResource::scale_transf(2), empty);
    // With no ring to transform, the leftover height of 4 is not scaled but reset to -1.
    EXPECT_DOUBLE_EQ(empty.height, -1.0);
}

TEST(BorderVolumeTest, PolylineFormAndRelation)
{
    const SZKTLBorderInfo border = squareBorder(4, 0, 1);
    CZKIMPolyline poly;
    ASSERT_TRUE(CZKTLGeoTool::GetPolyByBorderInfo(border, poly));
    // The repeated last point of the ring is dropped and the closed flag takes its place.
    EXPECT_EQ(poly.CountOfPoint(), 4);
    EXPECT_TRUE(poly.GetClosedFlag());
    EXPECT_FALSE(CZKTLGeoTool::GetPolyByBorderInfo(SZKTLBorderInfo(), poly));

    const CZKIMPolyline inside({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}}, true);
    const CZKIMPolyline far({{10, 10, 0}, {11, 10, 0}, {11, 11, 0}}, true);
    const CZKIMPolyline single({{1, 1, 0}});
    EXPECT_TRUE(CZKTLGeoTool::CheckPolyBorderInfoRel(inside, border));
    EXPECT_FALSE(CZKTLGeoTool::CheckPolyBorderInfoRel(far, border));
    // A single point is rejected although it lies inside the square, and a border without a ring
    // matches nothing.
    EXPECT_FALSE(CZKTLGeoTool::CheckPolyBorderInfoRel(single, border));
    EXPECT_FALSE(CZKTLGeoTool::CheckPolyBorderInfoRel(inside, SZKTLBorderInfo()));
}

TEST(BorderVolumeTest, PlanesAndBoxOfAPrism)
{
    const SZKTLBorderInfo border = squareBorder(2, 1, 3);
    std::vector<CZKIMPlane> planes;
    CZKTLGeoTool::GetBorderInfoPlaneAry(border, CZKIMTransf(), planes);
    // Four sides come first, one per ring edge, then the bottom at index 4 and the top at index 5.
    ASSERT_EQ(planes.size(), 6u);
    const CZKIMPosition centre(1, 1, 2);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_GT(planes[i].GetDistance(centre), 0.0) << "side normals of a clockwise ring point inward";
    // The bottom normal points down, out of the prism, while the side normals point inward. One
    // sign test cannot be used for all the planes.
    EXPECT_LT(planes[4].GetDistance(centre), 0.0);
    EXPECT_NEAR(planes[4].GetPosition().GetZ(), 1.0, 1e-12);
    EXPECT_NEAR(planes[5].GetPosition().GetZ(), 4.0, 1e-12);

    std::vector<CZKIMPlane> none;
    CZKTLGeoTool::GetBorderInfoPlaneAry(SZKTLBorderInfo(), CZKIMTransf(), none);
    EXPECT_TRUE(none.empty());

    CZKIMBoundingBox box;
    CZKTLGeoTool::GetBorderInfoBoundingBox(border, CZKIMTransf(), box);
    EXPECT_EQ(box.LowPt(), CZKIMPosition(0, 0, 1));
    EXPECT_EQ(box.HighPt(), CZKIMPosition(2, 2, 4));
}

TEST(BorderVolumeTest, PlaneAsFourNumbers)
{
    std::vector<double> values;
    CZKTLGeoTool::CvtPlaneToVec4(CZKIMPlane(CZKIMPosition(0, 0, 3), CZKIMVector(0, 0, 1)), values);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_DOUBLE_EQ(values[2], 1.0);
    // The four numbers are the normal and an offset d with n.p + d = 0, so a plane through z = 3
    // with normal +Z has d = -3.
    EXPECT_DOUBLE_EQ(values[3], -3.0);

    CZKIMPlane plane;
    CZKTLGeoTool::CvtVec4ToPlane(values, plane);
    EXPECT_NEAR(plane.GetPosition().GetZ(), 3.0, 1e-12);
    EXPECT_NEAR(plane.GetNormal().GetZ(), 1.0, 1e-12);

    CZKIMPlane untouched(CZKIMPosition(1, 2, 3), CZKIMVector(1, 0, 0));
    CZKTLGeoTool::CvtVec4ToPlane({0, 0, 1}, untouched);
    EXPECT_EQ(untouched.GetPosition(), CZKIMPosition(1, 2, 3)) << "three values are no plane";
}

TEST(FrameTest, EulerAnglesOfBothBranches)
{
    std::vector<double> angles;
    CZKTLGeoTool::DecomposeRotationToEulerXYZ(
        ZKIM::GeometryPrimitiveResource::rotate_transf(kPi / 6, CZKIMVector::ZAxis), angles);
    ASSERT_EQ(angles.size(), 3u);
    EXPECT_NEAR(angles[0], 0.0, 1e-9);
    EXPECT_NEAR(angles[1], 0.0, 1e-9);
    // Angles are in degrees. Only the size is compared, so this check does not fix the sign
    // convention.
    EXPECT_NEAR(std::fabs(angles[2]), 30.0, 1e-9);

    // The matrix has rows (0, 0, 1), (1, 0, 0) and (0, 1, 0), a proper rotation whose entry [0][2]
    // is 1. That puts the Y angle at 90 degrees, where X and Z turn about the same axis, so Z is
    // set to 0 and X carries the whole turn.
    ZKIM::GeometryPrimitiveResource::TSMatrixData data;
    data[0][0] = 0;
    data[0][1] = 0;
    data[0][2] = 1;
    data[1][1] = 0;
    data[1][2] = 0;
    data[2][0] = 0;
    data[2][1] = 1;
    data[2][2] = 0;
    data[1][0] = 1;
    CZKIMTransf transf;
    transf.SetCADMatrixData(data);
    angles.clear();
    CZKTLGeoTool::DecomposeRotationToEulerXYZ(transf, angles);
    EXPECT_NEAR(angles[1], 90.0, 1e-9);
    EXPECT_DOUBLE_EQ(angles[2], 0.0);
    EXPECT_NEAR(angles[0], 90.0, 1e-9) << "atan2(m[9], m[5]) = atan2(1, 0)";
}

TEST(FrameTest, LocalToWorldConjugatesByTheFrame)
{
    const CZKIMPosition origin(5, 0, 0);
    const CZKIMTransf shift = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(1, 0, 0));
    const CZKIMTransf local = CZKTLGeoTool::LocalToWorldTransf(origin, CZKIMVector::YAxis, -CZKIMVector::XAxis, shift);
    const CZKIMTransf frame = ZKIM::GeometryPrimitiveResource::coordinate_transf(origin, CZKIMVector::YAxis,
                                                                                 -CZKIMVector::XAxis);
    const CZKIMPosition p(1, 2, 3);
    // Read from the inside out: the point goes into the frame, is shifted there and is brought
    // back to world coordinates.
    const CZKIMPosition expected = frame.Apply(shift.Apply(frame.inverse().Apply(p)));
    EXPECT_NEAR(local.Apply(p).DistToPt(expected), 0.0, 1e-12);
    // With the identity as the local transform, the frame and its inverse cancel, so the point
    // must come back unchanged.
    EXPECT_TRUE(CZKTLGeoTool::LocalToWorldTransf(origin, CZKIMVector::YAxis, -CZKIMVector::XAxis, CZKIMTransf())
                    .Apply(p)
                    .IsEqual(p, 1e-12));
}

TEST(FrameTest, XYTransformsAndSurfaceMapMerge)
{
    std::vector<CZKIMPosition> points = {{1, 0, 5}};
    CZKTLGeoTool::TransfPtAryOnXOY(ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(0, 1, 1)), points);
    // The translation gives (1, 1, 6), but the XY variant then sets Z to 0.
    EXPECT_EQ(points[0], CZKIMPosition(1, 1, 0));
    SZKTLVectorInfo shape;
    shape.points = {{1, 0, 5}};
    CZKTLGeoTool::TransfVectorInfo(CZKIMTransf(), shape);
    EXPECT_EQ(shape.points[0], CZKIMPosition(1, 0, 5)) << "the identity leaves Z";

    SurfaceMap target, other;
    SZKTLSurfaceIndex key;
    other[key].stepLine.points = {{0, 0, 0}, {1, 0, 0}};
    target[key].stepLine.points = {{2, 0, 0}, {3, 0, 0}};
    SZKTLSurfaceIndex second;
    second.code1 = 7;
    other[second].stepLine.points = {{0, 0, 0}, {0, 1, 0}};
    CZKTLGeoTool::MergeSurMatMap(target, other);
    // The shared key keeps one entry whose lines are joined, 2 + 2 points, while the key with
    // code1 = 7 is added as a new entry.
    EXPECT_EQ(target.size(), 2u);
    EXPECT_EQ(target[key].stepLine.points.size(), 4u);
}

}  // namespace
