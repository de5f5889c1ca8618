/*
 * Checks arcs, bulged polylines, polygon measures and curve queries against shapes whose answers
 * can be worked out by hand. The tests share no mutable state and can run in any order. Typically
 * a test builds curves from literal points, passes them to the static algorithms and compares what
 * comes back. Computed points are mostly compared by distance through expectNearPoint, because
 * arcs and projections leave rounding errors that an exact comparison would trip over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/geomodel/CZKIMComAlgorithm.h"
#include "platform/geomodel/CZKIMCurveAlgorithm.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"
#include "platform/geomodel/CZKIMPolyline.h"
#include "platform/geomodel/CZKIMPolyline3D.h"
#include "platform/geomodel/CZKIMTransf.h"

using namespace ZKIM::GeometryPrimitiveResource;
using namespace ZKIM::ALGORITHM;

namespace {

// A bulge is the tangent of a quarter of the swept angle, so 90 degrees gives tan(22.5 degrees),
// about 0.4142. A positive bulge turns counter-clockwise about the normal.
const double quarterBulge = std::tan(M_PI / 8);

CZKIMPolyline polygon(const std::vector<CZKIMPosition>& points)
{
    return CZKIMPolyline(points, true);
}

void expectNearPoint(const CZKIMPosition& actual, const CZKIMPosition& expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.DistToPt(expected), 0.0, tol) << actual.GetX() << " " << actual.GetY() << " " << actual.GetZ();
}

}  // namespace

TEST(ArcTest, QuarterBulgeGivesANinetyDegreeArcOnTheCircle)
{
    struct Case
    {
        double bulge;
        CZKIMPosition centre;
    };
    // From (1, 0) to (0, 1): counter-clockwise around the origin, or clockwise around (1, 1).
    const Case cases[] = {{quarterBulge, CZKIMPosition(0, 0, 0)}, {-quarterBulge, CZKIMPosition(1, 1, 0)}};
    for (const Case& c : cases) {
        const CZKIMPosition start(1, 0, 0);
        const CZKIMPosition end(0, 1, 0);
        CZKIMPosition centre;
        ASSERT_TRUE(CZKIMComAlgorithm::CalCenter(start, end, CZKIMVector::ZAxis, c.bulge, centre));
        expectNearPoint(centre, c.centre);

        CZKIMBoundArc arc;
        ASSERT_TRUE(CZKIMBoundArc::FromBulge(start, end, c.bulge, CZKIMVector::ZAxis, arc));
        // The sweep is positive for the negative bulge too, so the direction of an arc cannot be
        // read from the sign of its sweep.
        EXPECT_NEAR(arc.GetSweepAngle(), M_PI / 2, 1e-12);
        std::vector<CZKIMPosition> points;
        ASSERT_TRUE(CZKIMCurveAlgorithm::BreakArcToPtVec(arc, points));
        // Steps of at most 10 degrees need 9 steps for a quarter turn, hence 10 points or more
        // with both ends included.
        ASSERT_GE(points.size(), 10u);
        expectNearPoint(points.front(), start);
        expectNearPoint(points.back(), end);
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].DistToPt(c.centre), 1.0, 1e-12);
            if (i > 0) {
                // A 10 degree step on the unit circle has a chord of 2 sin(5 degrees), about
                // 0.174.
                EXPECT_LE(points[i].DistToPt(points[i - 1]), 2 * std::sin(M_PI / 36) + 1e-12);
            }
        }
    }
}

TEST(ArcTest, NoArcWithoutBulgeOrChord)
{
    CZKIMPosition centre(9, 9, 9);
    // The three refusals are a straight span, two equal end points, and a chord along the normal,
    // which has no extent in the arc's plane. All must leave centre untouched.
    EXPECT_FALSE(CZKIMComAlgorithm::CalCenter(CZKIMPosition(), CZKIMPosition(1, 0, 0), CZKIMVector::ZAxis, 0.0, centre));
    EXPECT_FALSE(CZKIMComAlgorithm::CalCenter(CZKIMPosition(), CZKIMPosition(), CZKIMVector::ZAxis, 1.0, centre));
    EXPECT_FALSE(CZKIMComAlgorithm::CalCenter(CZKIMPosition(), CZKIMPosition(0, 0, 1), CZKIMVector::ZAxis, 1.0, centre));
    EXPECT_EQ(centre, CZKIMPosition(9, 9, 9));
    std::vector<CZKIMPosition> points;
    EXPECT_FALSE(CZKIMCurveAlgorithm::BreakArcToPtVec(CZKIMBoundArc(), points));
    EXPECT_TRUE(points.empty());
}

TEST(ArcTest, AnglesFollowTheCadFrameAndTransformsKeepTheShape)
{
    const CZKIMBoundArc arc = CZKIMBoundArc::FromAngles(CZKIMPosition(1, 1, 0), 2.0, CZKIMVector::ZAxis, 0, M_PI);
    expectNearPoint(arc.GetStartPoint(), CZKIMPosition(3, 1, 0));
    expectNearPoint(arc.GetEndPoint(), CZKIMPosition(-1, 1, 0));
    expectNearPoint(arc.GetPointAtAngle(M_PI / 2), CZKIMPosition(1, 3, 0));

    CZKIMBoundArc mirrored(arc);
    // The reflection negates y. Angles have to move with the arc: pi/2 must name the image of (1,
    // 3), which is (1, -3), and not the top of the mirrored circle at (1, 1).
    mirrored.TransformBy(reflect_transf(CZKIMVector::YAxis));
    expectNearPoint(mirrored.GetPointAtAngle(M_PI / 2), CZKIMPosition(1, -3, 0));
    expectNearPoint(mirrored.GetEndPoint(), CZKIMPosition(-1, -1, 0));
}

// A bulge belongs to the span that leaves its point, so an edit of the point list has to edit the
// bulge list at the same index.
TEST(PolylineTest, PointListKeepsBulgesInStep)
{
    CZKIMPolyline poly;
    poly.AddPoint(CZKIMPosition(0, 0, 0), 0.5);
    poly.AddPoint(CZKIMPosition(1, 0, 0));
    poly.AddPoint(CZKIMPosition(1, 1, 0), 0.25);
    EXPECT_TRUE(poly.RemovePointByIndex(1));
    EXPECT_FALSE(poly.RemovePointByIndex(5));
    ASSERT_EQ(poly.GetBulges().size(), 2u);
    EXPECT_EQ(poly.GetBulgeAt(1), 0.25);
    EXPECT_FALSE(poly.SetBulgeAt(2, 1.0));
    EXPECT_EQ(poly.GetPointPtrAt(2), nullptr);
    poly.GetPointPtrAt(0)->SetZ(4);
    EXPECT_EQ(poly.GetPointAt(0).GetZ(), 4.0);
    // Replacing the list must also drop the old bulges, or new straight spans would turn into
    // arcs.
    poly.SetPointVec({CZKIMPosition(), CZKIMPosition(2, 0, 0), CZKIMPosition(2, 2, 0)});
    EXPECT_EQ(poly.GetBulges(), std::vector<double>(3, 0.0));
    poly.Clearup();
    EXPECT_EQ(poly.CountOfPoint(), 0);
    EXPECT_TRUE(poly.GetBulges().empty());
}

TEST(PolylineTest, SegmentsAndCurvesBySpan)
{
    CZKIMPolyline poly;
    poly.AddPoint(CZKIMPosition(0, 0, 0), quarterBulge);
    poly.AddPoint(CZKIMPosition(1, 1, 0));
    poly.AddPoint(CZKIMPosition(0, 2, 0));
    CZKIMLineSegment segment;
    EXPECT_TRUE(poly.GetSegByIndex(1, segment));
    EXPECT_EQ(segment.GetEndPoint(), CZKIMPosition(0, 2, 0));
    // Three points give two spans while the polyline is open, so index 2 fails; closing it adds
    // the span from the last point to the first.
    EXPECT_FALSE(poly.GetSegByIndex(2, segment));
    poly.SetClosedFlag(true);
    ASSERT_TRUE(poly.GetSegByIndex(2, segment));
    EXPECT_EQ(segment.GetEndPoint(), CZKIMPosition(0, 0, 0));

    // The returned owner must stay alive while a pointer from cast is in use. A cast to the other
    // curve kind gives null, which tells arcs from lines.
    const auto first = poly.GetCurveByIndex(0);
    ASSERT_NE(CZKIMBoundArc::cast(first.get()), nullptr);
    EXPECT_EQ(CZKIMLineSegment::cast(first.get()), nullptr);
    expectNearPoint(CZKIMBoundArc::cast(first.get())->GetCenter(), CZKIMPosition(0, 1, 0));
    EXPECT_NE(CZKIMLineSegment::cast(poly.GetCurveByIndex(1).get()), nullptr);
    EXPECT_EQ(poly.GetCurveByIndex(3), nullptr);
    EXPECT_EQ(poly.GetBoundingBox().HighPt(), CZKIMPosition(1, 2, 0));
}

TEST(PolylineTest, BreakingAClosedPolylineEndsWhereItStarts)
{
    // A circle of four quarter arcs.
    CZKIMPolyline circle;
    for (const CZKIMPosition& p : {CZKIMPosition(1, 0, 0), CZKIMPosition(0, 1, 0), CZKIMPosition(-1, 0, 0),
                                   CZKIMPosition(0, -1, 0)})
        circle.AddPoint(p, quarterBulge);
    circle.SetClosedFlag(true);
    std::vector<CZKIMPosition> points;
    ASSERT_TRUE(CZKIMCurveAlgorithm::BreakCurveToPtVec(circle, points));
    // Each quarter adds 9 steps and a joint between two arcs appears once. The final 1 is the
    // start point repeated at the end, which makes 37.
    EXPECT_EQ(points.size(), 4u * 9u + 1u);
    EXPECT_EQ(points.front(), points.back());
    for (const CZKIMPosition& p : points)
        EXPECT_NEAR(p.DistToPt(CZKIMPosition()), 1.0, 1e-12);

    double area = 0.0;
    // The four corners alone span a square of area 2, so reaching pi requires the areas between
    // the chords and their arcs to be counted.
    ASSERT_TRUE(CZKIMPolyAlgorithm::GetPolylineArea(circle, area));
    EXPECT_NEAR(area, M_PI, 1e-12);
}

TEST(PolylineTest, TransformCarriesTheNormalSoArcsKeepTheirShape)
{
    CZKIMPolyline poly;
    poly.AddPoint(CZKIMPosition(1, 0, 0), quarterBulge);
    poly.AddPoint(CZKIMPosition(0, 1, 0));
    // The start goes to (-1, 0) and the end stays. With the normal left at +Z, the same bulge
    // would put the centre at (-1, 1); turning the normal over keeps it at the origin.
    poly.TransformBy(reflect_transf(CZKIMVector::XAxis));
    EXPECT_TRUE(poly.GetNormal().IsEqual(CZKIMVector(0, 0, -1), 1e-12));
    const auto arc = poly.GetCurveByIndex(0);
    ASSERT_NE(CZKIMBoundArc::cast(arc.get()), nullptr);
    expectNearPoint(CZKIMBoundArc::cast(arc.get())->GetCenter(), CZKIMPosition(0, 0, 0));
}

TEST(PolyAlgorithmTest, OrientationAreaAndReversal)
{
    const CZKIMPolyline ccw = polygon({CZKIMPosition(0, 0, 0), CZKIMPosition(4, 0, 0), CZKIMPosition(4, 3, 0),
                                       CZKIMPosition(0, 3, 0)});
    double area = 0.0;
    ASSERT_TRUE(CZKIMPolyAlgorithm::GetPolylineArea(ccw, area));
    EXPECT_DOUBLE_EQ(area, 12.0);
    EXPECT_FALSE(CZKIMPolyAlgorithm::IsClockWise(ccw));
    const CZKIMPolyline cw = CZKIMPolyAlgorithm::ReversePoly(ccw);
    EXPECT_TRUE(CZKIMPolyAlgorithm::IsClockWise(cw));
    EXPECT_EQ(cw.GetPointAt(0), CZKIMPosition(0, 3, 0));
    EXPECT_TRUE(cw.GetClosedFlag());
    EXPECT_FALSE(CZKIMPolyAlgorithm::GetPolylineArea(CZKIMPolyline({CZKIMPosition(), CZKIMPosition(1, 0, 0)}), area));
}

// Because a bulge is stored at the start of its span, reversing both lists alone would misplace
// it. The 0.5 on the span from (0, 0) to (4, 0) has to end up at (4, 0) as -0.5, since that span
// is now walked from its other end.
TEST(PolyAlgorithmTest, ReversalKeepsArcsOnTheirSpans)
{
    CZKIMPolyline poly;
    poly.AddPoint(CZKIMPosition(0, 0, 0), 0.5);
    poly.AddPoint(CZKIMPosition(4, 0, 0), 0.0);
    poly.AddPoint(CZKIMPosition(4, 3, 0), -0.3);
    poly.SetClosedFlag(true);
    const CZKIMPolyline reversed = CZKIMPolyAlgorithm::ReversePoly(poly);
    double forward = 0.0;
    double backward = 0.0;
    ASSERT_TRUE(CZKIMPolyAlgorithm::GetPolylineArea(poly, forward));
    ASSERT_TRUE(CZKIMPolyAlgorithm::GetPolylineArea(reversed, backward));
    EXPECT_NEAR(forward, -backward, 1e-12);
    std::vector<CZKIMPosition> a;
    std::vector<CZKIMPosition> b;
    CZKIMCurveAlgorithm::BreakCurveToPtVec(poly, a);
    CZKIMCurveAlgorithm::BreakCurveToPtVec(reversed, b);
    // The same closed outline, walked from another start the other way round.
    ASSERT_EQ(a.size(), b.size());
    // A closed outline repeats its first point at the end; without that copy there are n points to
    // index modulo n.
    const std::size_t n = a.size() - 1;
    std::size_t shift = 0;
    while (shift < n && a[0].DistToPt(b[shift]) > 1e-12)
        ++shift;
    ASSERT_LT(shift, n);
    // Walks a forward and b backward from the matching point. Adding n before subtracting i keeps
    // the unsigned index from wrapping below zero.
    for (std::size_t i = 0; i < n; ++i)
        expectNearPoint(a[i], b[(shift + n - i) % n]);
}

TEST(PolyAlgorithmTest, SelfIntersection)
{
    struct Case
    {
        std::vector<CZKIMPosition> points;
        bool closed;
        bool crosses;
    };
    // The bow tie crosses at (1, 1), and the fourth outline cuts its first edge at (4/3, 0). The
    // third folds back over its first edge, so an overlap counts even between neighbours, while
    // the square shows that merely sharing a corner does not.
    const Case cases[] = {
        {{CZKIMPosition(0, 0, 0), CZKIMPosition(2, 2, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(0, 2, 0)}, true, true},
        {{CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(2, 2, 0), CZKIMPosition(0, 2, 0)}, true, false},
        {{CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(1, 0, 0)}, false, true},
        {{CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0), CZKIMPosition(2, 2, 0), CZKIMPosition(1, -1, 0)}, false, true},
        {{CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0)}, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZKIMPolyAlgorithm::IsPolySelfInter(CZKIMPolyline(c.points, c.closed)), c.crosses);
}

TEST(PolyAlgorithmTest, PolygonRelations)
{
    const CZKIMPolyline square = polygon({CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0), CZKIMPosition(10, 10, 0),
                                          CZKIMPosition(0, 10, 0)});
    struct Case
    {
        CZKIMPolyline other;
        int relation;
    };
    // The relation describes the first polygon as seen from the second: Inside means that other
    // lies in the square, Contain that it surrounds the square. An open two-point line is
    // classified as well.
    const Case cases[] = {
        {polygon({CZKIMPosition(20, 20, 0), CZKIMPosition(30, 20, 0), CZKIMPosition(30, 30, 0)}), eZKIMPolyUnrelated},
        {polygon({CZKIMPosition(5, 5, 0), CZKIMPosition(15, 5, 0), CZKIMPosition(15, 15, 0)}), eZKIMPolyCross},
        {polygon({CZKIMPosition(2, 2, 0), CZKIMPosition(3, 2, 0), CZKIMPosition(3, 3, 0)}), eZKIMPolyInside},
        {CZKIMPolyline({CZKIMPosition(1, 1, 0), CZKIMPosition(2, 2, 0)}), eZKIMPolyInside},
        {polygon({CZKIMPosition(-5, -5, 0), CZKIMPosition(20, -5, 0), CZKIMPosition(20, 20, 0),
                  CZKIMPosition(-5, 20, 0)}),
         eZKIMPolyContain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZKIMPolyAlgorithm::CheckPolyPolyRel(c.other, square, 1e-6), c.relation);
}

TEST(CurveAlgorithmTest, ClosestPointWithExtensions)
{
    const CZKIMLineSegment segment(CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0));
    struct Case
    {
        CZKIMPosition query;
        int extension;
        CZKIMPosition expected;
    };
    // Extension 0 clamps to the segment, 1 lets the line run on before the start and 2 beyond the
    // end. With 1, a query past the end is still clamped to (10, 0, 0).
    const Case cases[] = {
        {CZKIMPosition(5, 3, 0), 0, CZKIMPosition(5, 0, 0)},  {CZKIMPosition(-5, 3, 0), 0, CZKIMPosition(0, 0, 0)},
        {CZKIMPosition(-5, 3, 0), 1, CZKIMPosition(-5, 0, 0)}, {CZKIMPosition(15, 3, 0), 1, CZKIMPosition(10, 0, 0)},
        {CZKIMPosition(15, 3, 0), 2, CZKIMPosition(15, 0, 0)}, {CZKIMPosition(-5, 3, 0), 3, CZKIMPosition(-5, 0, 0)},
    };
    for (const Case& c : cases)
        expectNearPoint(CZKIMCurveAlgorithm::GetClosePtOnCurveByEx(c.query, segment, c.extension), c.expected);

    const CZKIMPolyline3D path({CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0), CZKIMPosition(10, 10, 0)});
    CZKIMPosition closest;
    ASSERT_TRUE(CZKIMCurveAlgorithm::GetClosePtOnCurve(CZKIMPosition(12, 4, 1), path, closest));
    expectNearPoint(closest, CZKIMPosition(10, 4, 0));
    EXPECT_FALSE(CZKIMCurveAlgorithm::GetClosePtOnCurve(CZKIMPosition(), CZKIMPolyline3D(), closest));
}

TEST(CurveAlgorithmTest, SegmentParametersAndIntersections)
{
    const CZKIMLineSegment segment(CZKIMPosition(0, 0, 0), CZKIMPosition(0, 4, 0));
    double param = -1.0;
    // The parameter is a length along the segment, not a fraction: the point projects to 3 of 4
    // units, giving 3.0 and not 0.75. A segment without length has no direction to project on.
    ASSERT_TRUE(segment.GetParamOfPt(CZKIMPosition(1, 3, 0), param));
    EXPECT_DOUBLE_EQ(param, 3.0);
    EXPECT_FALSE(CZKIMLineSegment(CZKIMPosition(), CZKIMPosition()).GetParamOfPt(CZKIMPosition(1, 0, 0), param));
    EXPECT_TRUE(segment.IsPtOnCurve(CZKIMPosition(0.05, 2, 0), 0.1));
    EXPECT_FALSE(segment.IsPtOnCurve(CZKIMPosition(0, 4.2, 0), 0.1));
    EXPECT_EQ(segment.getMidPt(), CZKIMPosition(0, 2, 0));

    CZKIMPosition crossing;
    ASSERT_TRUE(CZKIMCurveAlgorithm::IntersectTwoSeg(
        segment, CZKIMLineSegment(CZKIMPosition(-1, 1, 0), CZKIMPosition(1, 1, 0)), crossing));
    expectNearPoint(crossing, CZKIMPosition(0, 1, 0));
    // Seen along z these segments cross, but they lie one unit apart in height and so do not meet.
    EXPECT_FALSE(CZKIMCurveAlgorithm::IntersectTwoSeg(
        segment, CZKIMLineSegment(CZKIMPosition(-1, 1, 1), CZKIMPosition(1, 1, 1)), crossing));
    EXPECT_FALSE(CZKIMCurveAlgorithm::IntersectTwoSeg(
        segment, CZKIMLineSegment(CZKIMPosition(1, 0, 0), CZKIMPosition(1, 4, 0)), crossing));
}

TEST(CurveAlgorithmTest, FrameAroundASegment)
{
    CZKIMPolyline frame;
    // The box reaches 0.1 past both ends and 0.1 to either side. It starts at the corner behind
    // the start point, on the right-hand side, and runs counter-clockwise about the normal.
    ASSERT_TRUE(CZKIMCurveAlgorithm::GetFrameLineLineSeg(CZKIMLineSegment(CZKIMPosition(0, 0, 0), CZKIMPosition(2, 0, 0)),
                                                         0.1, 0.1, frame, CZKIMVector::ZAxis));
    ASSERT_EQ(frame.CountOfPoint(), 4);
    EXPECT_TRUE(frame.GetClosedFlag());
    expectNearPoint(frame.GetPointAt(0), CZKIMPosition(-0.1, -0.1, 0));
    expectNearPoint(frame.GetPointAt(2), CZKIMPosition(2.1, 0.1, 0));
    EXPECT_FALSE(CZKIMPolyAlgorithm::IsClockWise(frame));
    EXPECT_FALSE(CZKIMCurveAlgorithm::GetFrameLineLineSeg(CZKIMLineSegment(CZKIMPosition(), CZKIMPosition()), 0.1, 0.1,
                                                          frame, CZKIMVector::ZAxis));
}
