/*
 * Pins down the conventions of the math library with values that can be worked out by hand.
 * Matrices multiply column vectors, so the rightmost factor applies first; angles are in degrees,
 * and clip depth runs from -1 to 1. Most checks go through the two expectNear helpers, which
 * compare element by element within a tolerance, while conversions between float and double are
 * compared exactly where no rounding may occur.
 */
#include <gtest/gtest.h>

#include "platform/engine/MathLib.h"

using namespace Unigine;
using namespace Unigine::Math;

namespace {

// The expected numbers are written as the matrix reads on paper, rows[r][c], so a translation
// stands in the last column. A failure prints its row and column.
void expectNear(const mat4& actual, const float (&rows)[4][4], float tolerance = 1e-5f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual.get(r, c), rows[r][c], tolerance) << r << "," << c;
}

void expectNear(const vec3& actual, const vec3& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

}  // namespace

TEST(MathMatrices, PerspectiveUsesGlClipDepth) {
    // fovy 90: f = 1; n = 1, f = 3: m22 = -(3+1)/2, m23 = -2*3*1/2.
    const float expected[4][4] = {{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -2, -3}, {0, 0, -1, 0}};
    const mat4 p = perspective(90.0f, 2.0f, 1.0f, 3.0f);
    expectNear(p, expected);
    // Near: z = -2 * -1 - 3 = -1 and w = 1, giving -1. Far: z = -2 * -3 - 3 = 3 and w = 3, giving
    // 1.
    const vec4 nearPoint = p * vec4(0, 0, -1, 1), farPoint = p * vec4(0, 0, -3, 1);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
}

TEST(MathMatrices, OrthoMapsTheBoxToTheClipCube) {
    // The scales are 2/10, 2/20 and -2/(3 - 1). In depth, z = -1 gives 1 - 2 = -1 and z = -3 gives
    // 3 - 2 = 1.
    const float expected[4][4] = {{0.2f, 0, 0, -1}, {0, 0.1f, 0, -1}, {0, 0, -1, -2}, {0, 0, 0, 1}};
    expectNear(ortho(0, 10, 0, 20, 1, 3), expected);
}

TEST(MathMatrices, LookAtLooksAlongMinusZWithUpY) {
    // Eye at (0,0,5) looking at the origin: identity rotation, translation -5 along z.
    const float straight[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, -5}, {0, 0, 0, 1}};
    expectNear(lookAt(vec3(0, 0, 5), vec3(0, 0, 0), vec3(0, 1, 0)), straight);
    // Eye at (1,2,3) looking down -x with up z: camera x = world y, y = z, z = x.
    const float side[4][4] = {{0, 1, 0, -2}, {0, 0, 1, -3}, {1, 0, 0, -1}, {0, 0, 0, 1}};
    expectNear(lookAt(vec3(1, 2, 3), vec3(0, 2, 3), vec3(0, 0, 1)), side);
    // The double overload must give the same matrix as the float one above.
    const dmat4 d = lookAt(dvec3(1, 2, 3), dvec3(0, 2, 3), dvec3(0, 0, 1));
    EXPECT_DOUBLE_EQ(d.m03, -2.0);
    EXPECT_DOUBLE_EQ(d.m13, -3.0);
    EXPECT_DOUBLE_EQ(d.m20, 1.0);
}

TEST(MathMatrices, RotationsTurnCounterClockwiseInDegrees) {
    struct Case {
        mat4 m;
        vec3 in, out;
    };
    // The axis (0, 0, 2) shows that a non-unit axis is normalized. The last two rows fix the
    // order: (1, 1, 1) is scaled to (2, 2, 2) and then moved to (3, 4, 5), and the origin is moved
    // to (1, 0, 0) and then turned to (0, 1, 0).
    const Case cases[] = {
        {rotateX(90), {0, 1, 0}, {0, 0, 1}},
        {rotateY(90), {0, 0, 1}, {1, 0, 0}},
        {rotateZ(90), {1, 0, 0}, {0, 1, 0}},
        {rotate(vec3(0, 0, 2), 180), {1, 0, 0}, {-1, 0, 0}},
        {translate(1, 2, 3) * scale(2, 2, 2), {1, 1, 1}, {3, 4, 5}},
        {rotateZ(90) * translate(1, 0, 0), {0, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) expectNear(c.m * c.in, c.out);
}

TEST(MathMatrices, DoubleAndFloatMatricesConvert) {
    mat4 m = translate(1, 2, 3) * rotateZ(30);
    m.m30 = 0.5f;  // a projective row is dropped by dmat4 and comes back as (0,0,0,1)
    const dmat4 d(m);
    EXPECT_DOUBLE_EQ(d.m03, 1.0);
    EXPECT_DOUBLE_EQ(d.m23, 3.0);
    // Widening a float to double loses nothing, so both this and the way back are compared
    // exactly.
    EXPECT_DOUBLE_EQ(d.m01, double(m.m01));
    const mat4 back(d);
    EXPECT_EQ(back.m30, 0.0f);
    EXPECT_EQ(back.m33, 1.0f);
    EXPECT_EQ(back.m01, m.m01);
}

TEST(MathMatrices, InversesUndoTheTransform) {
    const mat4 m = translate(1, -2, 3) * rotate(vec3(1, 1, 0), 40) * scale(2, 3, 4);
    const vec3 p(0.5f, -1.5f, 2.0f);
    expectNear(inverse(m) * (m * p), p, 1e-5f);
    const dmat4 d(m);
    const dvec3 dp(0.5, -1.5, 2.0);
    const dvec3 round = inverse(d) * (d * dp);
    EXPECT_NEAR(round.x, dp.x, 1e-6);
    EXPECT_NEAR(round.z, dp.z, 1e-6);
    const mat4 projection = perspective(60, 1.5f, 0.1f, 100.0f);
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The tolerance is looser because near and far differ by a factor of 1000, which costs float
    // precision in the depth terms.
    expectNear(inverse(projection) * projection, identity, 1e-4f);
}

TEST(MathMatrices, VectorTimesDoubleMatrixUsesTheRotationScalePartOnly) {
    const dmat4 w = translate(dvec3(100, 200, 300)) * dmat4(rotateZ(90) * scale(2, 2, 2));
    // The result is the matrix applied to the vector with the translation left out: x turns to y
    // and doubles. Treating the vector as a row would give (0, -2, 0).
    expectNear(vec3(1, 0, 0) * w, vec3(0, 2, 0));
}

TEST(MathMatrices, EulerXYZComposesAndDecomposes) {
    // At y = 90 the x and z turns share one axis, so many angle triples give the same rotation.
    const vec3 cases[] = {{10, 20, 30}, {-45, 5, 170}, {0, 0, 0}, {30, 90, 0}};
    for (const vec3& angles : cases) {
        const mat3 m = composeRotationXYZ(angles);
        expectNear(m * vec3(1, 2, 3),
                   mat3(rotateX(angles.x) * rotateY(angles.y) * rotateZ(angles.z)) * vec3(1, 2, 3));
        const vec3 back = decomposeRotationXYZ(m);
        // The angles may differ from the input, so the rotations they produce are compared
        // instead; only the plain triple below is compared angle by angle.
        expectNear(composeRotationXYZ(back) * vec3(1, 2, 3), m * vec3(1, 2, 3), 1e-3f);
    }
    expectNear(decomposeRotationXYZ(composeRotationXYZ({10, 20, 30})), {10, 20, 30}, 1e-3f);
}

TEST(MathMatrices, OrthonormalizeRemovesScaleAndShear) {
    mat3 m = mat3(rotateZ(30) * scale(2, 3, 4));
    // Adds shear: the first two columns are no longer perpendicular.
    m.m01 += 0.2f;
    const mat3 o = orthonormalize(m);
    // Identity here means that the columns have length 1 and are perpendicular to each other.
    const mat3 shouldBeIdentity = transpose(o) * o;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(shouldBeIdentity.get(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
    // The first column keeps its direction and the others are adjusted to it, so the order of
    // columns matters.
    expectNear(o.getColumn(0), normalize(m.getColumn(0)));
}

TEST(MathQuaternions, ProductIsInMatrixOrder) {
    const quat z90(vec3(0, 0, 1), 90), x90(vec3(1, 0, 0), 90);
    const vec3 p(1, 2, 3);
    // q1 * q2 applies q2 first, like the matrices.
    expectNear((z90 * x90) * p, mat3(rotateZ(90) * rotateX(90)) * p);
    expectNear(z90 * vec3(1, 0, 0), {0, 1, 0});
    // A vector on the left is turned by the inverse: x goes to -y, where the line above takes it
    // to +y.
    expectNear(vec3(1, 0, 0) * z90, {0, -1, 0});
    expectNear(conjugate(z90) * (z90 * p), p);
    expectNear(inverse(z90) * (z90 * p), p);
}

TEST(MathQuaternions, MatricesAndQuaternionsConvert) {
    const quat q(vec3(1, 2, 3), 70);
    const quat back{mat4(q)};
    // q and -q are the same rotation, so the dot product may be 1 or -1.
    EXPECT_NEAR(std::fabs(dot(q, back)), 1.0f, 1e-5f);
    // lookAt's rotation as a quaternion turns camera -z into the view direction when inverted.
    const quat view(lookAt(vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 0, 1)));
    expectNear(inverse(view) * vec3(0, 0, -1), {1, 0, 0});
}

TEST(MathQuaternions, SlerpRunsAlongTheShortArc) {
    const quat a(vec3(0, 0, 1), 0), b(vec3(0, 0, 1), 90);
    // Half of 90 degrees is 45, which takes x to (1, 1, 0) normalized.
    expectNear(slerp(a, b, 0.5f) * vec3(1, 0, 0), normalize(vec3(1, 1, 0)));
    expectNear(slerp(a, b, 0.0f) * vec3(1, 0, 0), {1, 0, 0});
    expectNear(slerp(a, b, 1.0f) * vec3(1, 0, 0), {0, 1, 0});
}

TEST(MathFunctions, AnglesAndVectors) {
    EXPECT_NEAR(getAngle(vec3(1, 1, 0), vec3(1, 0, 0)), 45.0f, 1e-4f);
    // With a third vector as the reference axis the angle is signed: from x to -y is clockwise
    // seen from +z, so -90.
    EXPECT_NEAR(getAngle(vec3(1, 0, 0), vec3(0, -1, 0), vec3(0, 0, 1)), -90.0f, 1e-4f);
    expectNear(cross(vec3(1, 0, 0), vec3(0, 1, 0)), {0, 0, 1});
    EXPECT_FLOAT_EQ(length(vec3(3, 4, 0)), 5.0f);
    EXPECT_FLOAT_EQ(clamp(5.0f, 0.0f, 1.0f), 1.0f);
    expectNear(lerp(vec3(0, 0, 0), vec3(2, 4, 6), 0.5f), {1, 2, 3});
}

TEST(MathBounds, BoxesAndSpheres) {
    // A new box is empty and invalid. The first expand must therefore take the point as both
    // corners, or the origin would slip into the box.
    BoundBox box;
    EXPECT_FALSE(box.isValid());
    box.expand(vec3(1, 2, 3));
    box.expand(vec3(-1, 0, 5));
    EXPECT_TRUE(box.isValid());
    expectNear(box.getMin(), {-1, 0, 3});
    // set replaces the old extents; if it expanded them, the maximum would still be (1, 2, 5).
    box.set(BoundSphere(vec3(0, 0, 0), 0.01f));
    expectNear(box.getMax(), {0.01f, 0.01f, 0.01f});

    const WorldBoundBox world(dvec3(0, 0, 0), dvec3(1, 1, 1));
    // The second argument widens the box: 1.00005 is 0.00005 outside and passes, 1.0002 is 0.0002
    // outside and doesn't.
    EXPECT_TRUE(world.inside(dvec3(1.00005, 0.5, 0.5), 0.0001));
    EXPECT_FALSE(world.inside(dvec3(1.0002, 0.5, 0.5), 0.0001));
}

TEST(MathBounds, FrustumOfAPerspectiveView) {
    // At 90 degrees the half width equals the distance, so at z = -10 the limit is x = 10: 9 is in
    // and 11 is out.
    const WorldBoundFrustum frustum(perspective(90, 1, 1, 100),
                                    lookAt(dvec3(0, 0, 0), dvec3(0, 0, -1), dvec3(0, 1, 0)));
    EXPECT_TRUE(frustum.inside(dvec3(0, 0, -10)));
    EXPECT_TRUE(frustum.inside(dvec3(9, 0, -10)));
    EXPECT_FALSE(frustum.inside(dvec3(11, 0, -10)));
    EXPECT_FALSE(frustum.inside(dvec3(0, 0, 10)));
    EXPECT_FALSE(frustum.inside(dvec3(0, 0, -101)));
    // A box counts as inside when it only overlaps: this one starts at x = 10, while the view
    // reaches 11 at z = -11.
    EXPECT_TRUE(frustum.inside(WorldBoundBox(dvec3(10, -1, -11), dvec3(12, 1, -9))));
    EXPECT_FALSE(frustum.inside(WorldBoundBox(dvec3(20, -1, -11), dvec3(22, 1, -9))));

    // The players' far clip leaves the far plane without a normal in floats: no far bound.
    const WorldBoundFrustum deep(perspective(90, 1, 0.1f, 1e10f),
                                 lookAt(dvec3(0, 0, 0), dvec3(0, 0, -1), dvec3(0, 1, 0)));
    EXPECT_TRUE(deep.isValid());
    EXPECT_TRUE(deep.inside(dvec3(0, 0, -1e6)));
    EXPECT_FALSE(deep.inside(dvec3(0, 0, 10)));
    // Dropping the far bound must leave the side planes working.
    EXPECT_FALSE(deep.inside(dvec3(11, 0, -10)));
}

TEST(MathGeometry, ClosestPointsOnSegments) {
    struct Case {
        vec3 p0, p1, q0, q1, a, b;
    };
    // In the second row the infinite lines would meet at (3, 0, 0), but the first segment ends at
    // x = 1, so its point stays there. In the third, q0 equals q1, so the direction has length 0
    // and must not be divided by.
    const Case cases[] = {
        {{-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, {0, 0, 0}, {0, 0, 1}},  // crossing
        {{0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, {1, 0, 0}, {3, 0, 0}},   // clamped to p1
        {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, 1, 0}},    // point segment
    };
    for (const Case& c : cases) {
        vec3 a, b;
        Geometry::getClosestPointsOnLines(c.p0, c.p1, c.q0, c.q1, a, b);
        expectNear(a, c.a);
        expectNear(b, c.b);
    }
}

TEST(MathConversions, FloatFormsKeepAboutSevenDigitsAndTheDepthRemapGivesZeroToOne) {
    // Near one million, floats are 0.0625 apart, so 1000000.3 rounds to 1000000.3125.
    EXPECT_EQ(vec3(dvec3(1000000.3, 0, 0)).x, 1000000.3125f);
    EXPECT_EQ(dvec3(vec3(0.1f, 0, 0)).x, double(0.1f));
    // Read from the right: project, halve z, then add 0.5. The translation is multiplied by w, so
    // after the division -1 becomes 0 and 1 stays 1.
    const mat4 remapped = translate(0, 0, 0.5f) * scale(1, 1, 0.5f) * perspective(60, 1, 1, 10);
    const vec4 nearPoint = remapped * vec4(0, 0, -1, 1), farPoint = remapped * vec4(0, 0, -10, 1);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
}
