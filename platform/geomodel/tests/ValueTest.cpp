/*
 * Checks the small value types, namely vectors, positions, boxes and planes, together with the
 * plane and text helpers built around them. Most cases compare one call with a result worked out
 * by hand, exactly where the numbers allow it and through expectNear or IsEqual where roots and
 * rotations round. Much of the rest fixes behaviour at the edges: zero vectors, empty boxes,
 * directions parallel to a plane, points on one line and malformed text. Callers can rely on those
 * results instead of guarding against them, but some look like ordinary values and need a separate
 * check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMComAlgorithm.h"
#include "platform/geomodel/CZKIMPlane.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector4.h"

using namespace ZKIM::GeometryPrimitiveResource;
using ZKIM::ALGORITHM::CZKIMComAlgorithm;
using ZKIM::ALGORITHM::CZKIMStringAlgorithm;

namespace {

void expectNear(const CZKIMPosition& actual, const CZKIMPosition& expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.GetX(), expected.GetX(), tol);
    EXPECT_NEAR(actual.GetY(), expected.GetY(), tol);
    EXPECT_NEAR(actual.GetZ(), expected.GetZ(), tol);
}

}  // namespace

TEST(VectorTest, ProductsAndNormalising)
{
    const CZKIMVector x = CZKIMVector::XAxis;
    const CZKIMVector y = CZKIMVector::YAxis;
    // Between two vectors * is the cross product and % the dot product, so swapping the operands
    // of * flips the sign.
    EXPECT_EQ(x * y, CZKIMVector::ZAxis);
    EXPECT_EQ(x % y, 0.0);
    EXPECT_DOUBLE_EQ(CZKIMVector(3, 4, 0).len(), 5.0);
    EXPECT_TRUE(CZKIMVector(0, 0, 2).normalise().IsEqual(CZKIMVector::ZAxis, 1e-15));
}

TEST(VectorTest, ZeroVectorStaysZeroWhenNormalised)
{
    CZKIMVector zero;
    // Normalise reports failure through its result, while normalise just hands back the zero
    // vector, so its caller gets no unit vector and no warning.
    EXPECT_FALSE(zero.Normalise());
    EXPECT_EQ(zero, CZKIMVector());
    EXPECT_EQ(zero.normalise(), CZKIMVector());
    EXPECT_EQ(zero.GetRotateAngle(CZKIMVector::XAxis, CZKIMVector::ZAxis), 0.0);
}

TEST(VectorTest, RotateAngleRunsCounterClockwiseAboutTheAxis)
{
    struct Case
    {
        CZKIMVector to;
        CZKIMVector axis;
        double angle;
    };
    // Angles run from 0 up to a full turn, not from -pi to pi: -Y about Z is three quarters of a
    // turn, and reversing the axis makes it one quarter.
    const Case cases[] = {
        {CZKIMVector(0, 1, 0), CZKIMVector::ZAxis, M_PI / 2},
        {CZKIMVector(0, -1, 0), CZKIMVector::ZAxis, 3 * M_PI / 2},
        {CZKIMVector(0, -1, 0), -CZKIMVector::ZAxis, M_PI / 2},
        {CZKIMVector(-1, 0, 5), CZKIMVector::ZAxis, M_PI},
        {CZKIMVector(1, 0, 0), CZKIMVector::ZAxis, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CZKIMVector::XAxis.GetRotateAngle(c.to, c.axis), c.angle, 1e-12);
}

TEST(VectorTest, ParallelAndPerpendicularWithinTolerance)
{
    // Opposite directions count as parallel, and neither vector needs unit length.
    EXPECT_TRUE(parallel(CZKIMVector(1, 0, 0), CZKIMVector(-5, 0, 0), 1e-9));
    EXPECT_FALSE(parallel(CZKIMVector(1, 0, 0), CZKIMVector(1, 0.01, 0), 1e-6));
    EXPECT_TRUE(perpendicular(CZKIMVector(1, 0, 0), CZKIMVector(0, 3, 3), 1e-9));
    EXPECT_FALSE(perpendicular(CZKIMVector(1, 0, 0), CZKIMVector(1, 1, 0), 1e-6));
}

TEST(PositionTest, ArithmeticAndDistance)
{
    const CZKIMPosition a(1, 2, 3);
    const CZKIMPosition b(4, 6, 3);
    EXPECT_EQ(b - a, CZKIMVector(3, 4, 0));
    EXPECT_EQ(a + (b - a), b);
    EXPECT_EQ(b - (b - a), a);
    EXPECT_DOUBLE_EQ(a.DistToPt(b), 5.0);
    EXPECT_TRUE(a.IsEqual(CZKIMPosition(1, 2, 3 + 1e-7), 1e-6));
    EXPECT_FALSE(a.IsEqual(CZKIMPosition(1, 2, 3.1), 1e-6));
    EXPECT_EQ(a.AsVector(), CZKIMVector(1, 2, 3));
}

TEST(PositionTest, OrderingKeepsNearbyPointsApart)
{
    std::map<CZKIMPosition, int> keys;
    keys[CZKIMPosition(0, 0, 0)] = 1;
    // The ordering must not use a tolerance. Points 1e-12 apart are distinct keys, and a tolerant
    // comparison would not be a consistent order for a map.
    keys[CZKIMPosition(0, 0, 1e-12)] = 2;
    keys[CZKIMPosition(-1e-12, 5, 0)] = 3;
    keys[CZKIMPosition(0, 0, 0)] = 4;
    ASSERT_EQ(keys.size(), 3u);
    // x decides first, so -1e-12 sorts ahead of 0 although its y is 5. The fourth assignment hit
    // the existing origin key, which leaves three entries.
    EXPECT_EQ(keys.begin()->second, 3);
    EXPECT_EQ(keys[CZKIMPosition(0, 0, 0)], 4);
}

TEST(Vector4Test, OrdersLexicographically)
{
    EXPECT_TRUE(CZKIMVector4(1, 2, 3, 4) < CZKIMVector4(1, 2, 3, 5));
    EXPECT_FALSE(CZKIMVector4(1, 2, 3, 5) < CZKIMVector4(1, 2, 3, 4));
    // Equal values must not be less than each other, as ordered containers require.
    EXPECT_FALSE(CZKIMVector4(1, 2, 3, 4) < CZKIMVector4(1, 2, 3, 4));
    CZKIMVector4 v;
    v.Set(9, 8, 7, 6);
    EXPECT_EQ(v[3], 6.0);
}

TEST(BoundingBoxTest, EmptyBoxReadsAsOriginAndAddsNothing)
{
    CZKIMBoundingBox empty;
    EXPECT_TRUE(empty.IsEmpty());
    // An empty box reads as a box at the origin, so only IsEmpty tells it from a real one.
    EXPECT_EQ(empty.LowPt(), CZKIMPosition());
    EXPECT_EQ(empty.MiddlePt(), CZKIMPosition());
    // Emptiness wins over the tolerance: even 10.0 does not make an empty box overlap one around
    // the origin.
    EXPECT_FALSE(empty.IsOverlap(CZKIMBoundingBox(CZKIMPosition(-1, -1, -1), CZKIMPosition(1, 1, 1)), 10.0));

    CZKIMBoundingBox box(CZKIMPosition(1, 1, 1), CZKIMPosition(2, 2, 2));
    // If the origin reported by the empty box were merged in, the low corner would drop to (0, 0,
    // 0).
    box.AddBox(empty);
    EXPECT_EQ(box.LowPt(), CZKIMPosition(1, 1, 1));
    empty *= translate_transf(CZKIMVector(5, 5, 5));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(BoundingBoxTest, GrowsAndTransformsByItsCorners)
{
    // The corners may come in any order, as low and high are sorted out per axis.
    CZKIMBoundingBox box(CZKIMPosition(2, 0, 0), CZKIMPosition(0, 2, 2));
    EXPECT_EQ(box.LowPt(), CZKIMPosition(0, 0, 0));
    EXPECT_EQ(box.HighPt(), CZKIMPosition(2, 2, 2));
    box.AddPosition(CZKIMPosition(-1, 3, 1));
    EXPECT_EQ(box.LowPt(), CZKIMPosition(-1, 0, 0));
    // After the added point the box spans (-1, 0, 0) to (2, 3, 2), whose middle is (0.5, 1.5, 1).
    EXPECT_EQ(box.MiddlePt(), CZKIMPosition(0.5, 1.5, 1));

    const CZKIMBoundingBox square(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 1, 1));
    // Transforming only the low and high corners would give x = 0 for both. The extent in x comes
    // from the corners (0, 1) and (1, 0), which land at minus and plus the square root of 0.5.
    const CZKIMBoundingBox turned = square * rotate_transf(M_PI / 4, CZKIMVector::ZAxis);
    expectNear(turned.LowPt(), CZKIMPosition(-std::sqrt(0.5), 0, 0));
    expectNear(turned.HighPt(), CZKIMPosition(std::sqrt(0.5), std::sqrt(2.0), 1));
}

TEST(BoundingBoxTest, OverlapAndOffset)
{
    const CZKIMBoundingBox a(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 1, 1));
    const CZKIMBoundingBox b(CZKIMPosition(1.05, 0, 0), CZKIMPosition(2, 1, 1));
    // The gap in x is 0.05, so the boxes are apart at a tolerance of 0.01 and overlap at 0.1.
    // Boxes that merely touch overlap at zero tolerance.
    EXPECT_FALSE(a.IsOverlap(b, 0.01));
    EXPECT_TRUE(a.IsOverlap(b, 0.1));
    EXPECT_TRUE(a.IsOverlap(CZKIMBoundingBox(CZKIMPosition(1, 1, 1), CZKIMPosition(3, 3, 3)), 0.0));

    CZKIMBoundingBox grown(a);
    grown.ExpandByOfst(0.5);
    EXPECT_EQ(grown.LowPt(), CZKIMPosition(-0.5, -0.5, -0.5));
    CZKIMBoundingBox shrunk(a);
    // Moving the faces in by 0.6 would put low at 0.6 and high at 0.4. The crossed box becomes
    // empty instead of being turned round.
    shrunk.ExpandByOfst(-0.6);
    EXPECT_TRUE(shrunk.IsEmpty());
}

TEST(PlaneTest, ProjectsAlongADirection)
{
    const CZKIMPlane plane(CZKIMPosition(0, 0, 5), CZKIMVector(0, 0, 2));
    CZKIMPosition out;
    // The plane is z = 5, so the point travels five times (1, 0, 1) and arrives at (6, 1, 5). The
    // normal of length 2 must not change that.
    ASSERT_TRUE(plane.GetProjPoint(CZKIMPosition(1, 1, 0), CZKIMVector(1, 0, 1), out));
    expectNear(out, CZKIMPosition(6, 1, 5));
    expectNear(plane.GetProjPoint(CZKIMPosition(3, 4, -1)), CZKIMPosition(3, 4, 5));

    CZKIMPosition untouched(7, 7, 7);
    // A direction within the plane never reaches it; the call returns false and leaves the output
    // point as it was.
    EXPECT_FALSE(plane.GetProjPoint(CZKIMPosition(1, 1, 0), CZKIMVector(1, 0, 0), untouched));
    EXPECT_EQ(untouched, CZKIMPosition(7, 7, 7));
}

TEST(PlaneTest, PlaneToWorldMapsTheXyPlaneOntoThePlane)
{
    // Both Z directions and a normal almost along Z are included because a helper axis for
    // building the frame can become parallel to the normal there.
    const CZKIMVector normals[] = {CZKIMVector(0, 0, 1), CZKIMVector(0, 0, -1), CZKIMVector(1, 2, 3),
                                   CZKIMVector(0, 1, 0), CZKIMVector(0.001, 0, 1)};
    for (const CZKIMVector& n : normals) {
        const CZKIMPlane plane(CZKIMPosition(1, 2, 3), n);
        const CZKIMTransf t = plane_to_world_transf(plane);
        expectNear(CZKIMPosition::OriginPt * t, plane.GetPosition());
        EXPECT_TRUE((CZKIMVector::ZAxis * t).IsEqual(n.normalise(), 1e-12));
        const CZKIMPosition inPlane = CZKIMPosition(3, -4, 0) * t;
        EXPECT_NEAR(plane.GetDistance(inPlane), 0.0, 1e-12);
        // The directions of the in-plane axes are left open, so only the length is checked: (3,
        // -4, 0) is 5 from the origin and must stay 5 from the plane's point.
        EXPECT_NEAR(inPlane.DistToPt(plane.GetPosition()), 5.0, 1e-12);
    }
}

TEST(PlaneTest, TransformMovesPointAndNormal)
{
    CZKIMPlane plane(CZKIMPosition(0, 0, 1), CZKIMVector::ZAxis);
    // The turn takes (0, 0, 1) to (0, -1, 0) and the shift then adds 10 in z. The normal turns
    // likewise but ignores the shift.
    plane.TransformBy(rotate_transf(M_PI / 2, CZKIMVector::XAxis) * translate_transf(CZKIMVector(0, 0, 10)));
    expectNear(plane.GetPosition(), CZKIMPosition(0, -1, 10));
    EXPECT_TRUE(plane.GetNormal().IsEqual(CZKIMVector(0, -1, 0), 1e-12));
}

TEST(ComAlgorithmTest, ValidPlaneNeedsThreePointsOffOneLine)
{
    EXPECT_TRUE(CZKIMComAlgorithm::GetValidPlane(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 0, 0),
                                                 CZKIMPosition(0, 1, 0), 1e-9));
    EXPECT_FALSE(CZKIMComAlgorithm::GetValidPlane(CZKIMPosition(0, 0, 0), CZKIMPosition(1, 1, 1),
                                                  CZKIMPosition(2, 2, 2), 1e-9));
    EXPECT_FALSE(CZKIMComAlgorithm::GetValidPlane(CZKIMPosition(1, 1, 1), CZKIMPosition(1, 1, 1),
                                                  CZKIMPosition(1, 1, 1), 1e-9));
    CZKIMPlane plane;
    ASSERT_TRUE(CZKIMComAlgorithm::GetValidPlane(CZKIMPosition(0, 0, 2), CZKIMPosition(0, 1, 2),
                                                 CZKIMPosition(1, 0, 2), 1e-9, plane));
    // The normal follows the order of the points: the first edge (0, 1, 0) cross the second (1, 0,
    // 0) points down. Swapping two points flips it.
    EXPECT_TRUE(plane.GetNormal().IsEqual(CZKIMVector(0, 0, -1), 1e-12));
    EXPECT_DOUBLE_EQ(CZKIMComAlgorithm::RadiansToDegrees(CZKIMComAlgorithm::DegreesToRadians(30.0)), 30.0);
}

TEST(StringAlgorithmTest, AnsiIsUtf8)
{
    const std::wstring wide = L"Gr\u00fc\u00dfe \u5efa\u7b51 \U0001F600";
    const std::string utf8 = CZKIMStringAlgorithm::UnicodeToAnsi(wide);
    // The literal is split before the e because a hex escape takes in every hex digit that follows
    // it.
    EXPECT_EQ(utf8, "Gr\xC3\xBC\xC3\x9F" "e \xE5\xBB\xBA\xE7\xAD\x91 \xF0\x9F\x98\x80");
    EXPECT_EQ(CZKIMStringAlgorithm::AnsiToUnicode(utf8), wide);
}

TEST(StringAlgorithmTest, InvalidInputBecomesReplacementCharacter)
{
    struct Case
    {
        std::string utf8;
        std::wstring wide;
    };
    // A malformed sequence gives one replacement character, not one per byte, and the text after
    // it survives. The cases are an impossible byte, a cut-off sequence, an overlong form and an
    // encoded surrogate.
    const Case cases[] = {
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xC3", L"\uFFFD"},
        {"\xC0\xAF", L"\uFFFD"},
        {"\xED\xA0\x80x", L"\uFFFDx"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CZKIMStringAlgorithm::AnsiToUnicode(c.utf8), c.wide);
    // The lone surrogate is built by a cast since a universal character name may not denote one.
    // The expected bytes are U+FFFD in UTF-8.
    EXPECT_EQ(CZKIMStringAlgorithm::UnicodeToAnsi(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}
