/*
 * Checks the affine transform and the 4x4 matrix against hand-computed results and against
 * algebraic identities run over a shared list of sample transforms. Points and vectors stand to
 * the left of a CZKIMTransf, so a product applies its left factor first, while CZKIMMatrix4 takes
 * column vectors on its right and composes the other way round. Comparisons are exact where the
 * arithmetic must not round or a fixed fallback is expected, and use a tolerance elsewhere. For
 * degenerate input the expected fallback is the identity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMTransf.h"

using namespace ZKIM::GeometryPrimitiveResource;

namespace {

// Compares the twelve entries of the 3x4 affine part one by one, so a failure names the row and
// column that differ.
void expectNearTransf(const CZKIMTransf& actual, const CZKIMTransf& expected, double tol = 1e-12)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.At(r, c), expected.At(r, c), tol) << "element " << r << "," << c;
}

CZKIMTransf fromRows(std::initializer_list<double> values)
{
    std::vector<double> all(values);
    // Callers give three rows of four. The padding makes up the sixteen doubles of the CAD layout,
    // and its zero in the last corner does not matter: the layout test below still reads 1 there.
    all.resize(16, 0.0);
    CZKIMTransf t;
    t.SetCADMatrixData(all.data());
    return t;
}

std::vector<CZKIMTransf> sampleTransforms()
{
    // Covers rigid, scaling, mirroring and sheared transforms. Each entry must stay invertible,
    // because the inverse test runs over the whole list. The sheared one has to stay last, since
    // the serial test takes it through back().
    return {
        CZKIMTransf(),
        translate_transf(CZKIMVector(10, -20, 30)),
        scale_transf(0.001),
        rotate_transf(0.7, CZKIMVector(1, 2, 3)),
        reflect_transf(CZKIMVector::XAxis),
        coordinate_transf(CZKIMPosition(5, 6, 7), CZKIMVector(1, 1, 0), CZKIMVector(0, 0, 1)),
        scale_transf(3) * rotate_transf(-2.0, CZKIMVector::YAxis) * translate_transf(CZKIMVector(1, 2, 3)),
        fromRows({2, 0.5, 0, 4, 0, 1, 0.25, -3, 0.1, 0, 3, 8}),
    };
}

// Writes and reads doubles like the format library's serial streams.
struct DoubleSink
{
    std::vector<double> values;
    std::size_t next = 0;
    void WriteDouble(double v) { values.push_back(v); }
    // Reading past the stored values throws from at(), so a reader that asks for too many doubles
    // fails the test instead of getting garbage.
    void ReadDouble(double& v) { v = values.at(next++); }
};

}  // namespace

TEST(TransfTest, DefaultIsTheIdentity)
{
    EXPECT_TRUE(CZKIMTransf().identity());
    // Even a shift of 1e-300 counts, so identity() has to compare exactly and not within a
    // tolerance.
    EXPECT_FALSE(translate_transf(CZKIMVector(0, 0, 1e-300)).identity());
    EXPECT_EQ(CZKIMPosition(1, 2, 3) * CZKIMTransf(), CZKIMPosition(1, 2, 3));
}

TEST(TransfTest, ProductWithInverseIsTheIdentity)
{
    for (const CZKIMTransf& t : sampleTransforms()) {
        // Both orders are checked. The 0.001 scale has a determinant of only 1e-9, so an inverse
        // that treated small determinants as singular would fail here.
        expectNearTransf(t * t.inverse(), CZKIMTransf());
        expectNearTransf(t.inverse() * t, CZKIMTransf());
        const CZKIMMatrix4 m = CZKIMMatrix4::Cast(t);
        expectNearTransf((m * m.Inverse()).ToTransf(), CZKIMTransf());
    }
}

TEST(TransfTest, SingularTransformInvertsToTheIdentity)
{
    // Inverting a singular transform yields the identity without any error signal, so a caller
    // that must know has to test for it beforehand.
    EXPECT_TRUE(scale_transf(0.0).inverse().identity());
    CZKIMMatrix4 flat;
    flat[2][2] = 0.0;
    EXPECT_EQ(flat.Inverse(), CZKIMMatrix4());
}

TEST(TransfTest, ProductAppliesTheLeftTransformFirst)
{
    const CZKIMTransf move = translate_transf(CZKIMVector(1, 0, 0));
    const CZKIMTransf turn = rotate_transf(M_PI / 2, CZKIMVector::ZAxis);
    // The origin first moves to (1, 0, 0) and the quarter turn then takes it to (0, 1, 0). With
    // the factors swapped it would end at (1, 0, 0).
    const CZKIMPosition p = CZKIMPosition(0, 0, 0) * (move * turn);
    EXPECT_NEAR(p.GetX(), 0.0, 1e-15);
    EXPECT_NEAR(p.GetY(), 1.0, 1e-15);

    for (const CZKIMTransf& a : sampleTransforms())
        for (const CZKIMTransf& b : sampleTransforms()) {
            const CZKIMPosition q(1.5, -2, 7);
            const CZKIMPosition together = q * (a * b);
            const CZKIMPosition stepwise = (q * a) * b;
            // The two routes round differently, hence a distance within a tolerance and not
            // equality.
            EXPECT_NEAR(together.DistToPt(stepwise), 0.0, 1e-9);
        }

    CZKIMTransf accumulated = move;
    accumulated *= turn;
    // The compound form appends on the right, so the accumulated transform runs move first and
    // turn second, like the plain product.
    EXPECT_EQ(accumulated, move * turn);
}

TEST(TransfTest, VectorsIgnoreTranslation)
{
    // The half turn takes (1, 0, 0) to (-1, 0, 0). Since the shift comes after the turn,
    // translation() is still exactly (5, 5, 5).
    const CZKIMTransf t = rotate_transf(M_PI, CZKIMVector::ZAxis) * translate_transf(CZKIMVector(5, 5, 5));
    const CZKIMVector v = CZKIMVector(1, 0, 0) * t;
    EXPECT_TRUE(v.IsEqual(CZKIMVector(-1, 0, 0), 1e-15));
    EXPECT_EQ(t.translation(), CZKIMVector(5, 5, 5));
}

TEST(TransfTest, CadMatrixDataIsRowMajorWithTranslationLast)
{
    const CZKIMTransf t = fromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_EQ(t.translation(), CZKIMVector(4, 8, 12));
    const TSMatrixData data = t.GetCADMatrixData();
    EXPECT_EQ(data[1][2], 7.0);
    EXPECT_EQ(data[3][3], 1.0);
    EXPECT_EQ(data[3][0], 0.0);
    const std::array<double, 16> stored = t.GetMatrixData();
    // Index 6 is row 1, column 2 at four entries per row, the same 7 that data[1][2] gives.
    EXPECT_EQ(stored[6], 7.0);
    CZKIMTransf copy;
    copy.SetCADMatrixData(data);
    EXPECT_EQ(copy, t);
    // A point meets each row as a column vector: 1 + 4 = 5, 5 + 8 = 13 and 9 + 12 = 21.
    EXPECT_EQ(CZKIMPosition(1, 0, 0) * t, CZKIMPosition(5, 13, 21));
}

TEST(TransfTest, AxisFrameRoundTripIsExact)
{
    // The frame's third axis is X cross Z, which is -Y. Its inverse therefore takes (x, y, z) to
    // (x, z, -y), for example (1, 2, 3) to (1, 3, -2).
    const CZKIMTransf zUpToYUp =
        coordinate_transf(CZKIMPosition::OriginPt, CZKIMVector::XAxis, CZKIMVector::ZAxis).inverse();
    const CZKIMTransf yUpToZUp = coordinate_transf(CZKIMPosition::OriginPt, CZKIMVector::XAxis, CZKIMVector::ZAxis);
    const CZKIMPosition points[] = {CZKIMPosition(1, 2, 3), CZKIMPosition(-0.1, 1e6, 7.25), CZKIMPosition(0, 0, 0)};
    for (const CZKIMPosition& p : points) {
        EXPECT_EQ(p * zUpToYUp, CZKIMPosition(p.GetX(), p.GetZ(), -p.GetY()));
        // The matrix entries are 0, 1 and -1, so nothing may round and even 1e6 next to -0.1 has
        // to come back exactly.
        EXPECT_EQ(p * zUpToYUp * yUpToZUp, p);
    }
    EXPECT_TRUE((zUpToYUp * yUpToZUp).identity());
}

TEST(TransfTest, CoordinateFrameMapsLocalAxesOntoItsAxes)
{
    // The axes passed in need be neither unit length nor perpendicular. (0, 2, 0) becomes (0, 1,
    // 0), and (-1, 0.5, 0) loses its part along that axis and becomes (-1, 0, 0).
    const CZKIMTransf frame = coordinate_transf(CZKIMPosition(1, 1, 1), CZKIMVector(0, 2, 0), CZKIMVector(-1, 0.5, 0));
    EXPECT_TRUE((CZKIMVector::XAxis * frame).IsEqual(CZKIMVector(0, 1, 0), 1e-15));
    EXPECT_TRUE((CZKIMVector::YAxis * frame).IsEqual(CZKIMVector(-1, 0, 0), 1e-15));
    EXPECT_TRUE((CZKIMVector::ZAxis * frame).IsEqual(CZKIMVector(0, 0, 1), 1e-15));
    EXPECT_EQ(CZKIMPosition::OriginPt * frame, CZKIMPosition(1, 1, 1));
    // Parallel axes span no frame. The result is the plain identity, so the origin (1, 1, 1) is
    // dropped as well.
    EXPECT_TRUE(coordinate_transf(CZKIMPosition(1, 1, 1), CZKIMVector::XAxis, CZKIMVector(2, 0, 0)).identity());
}

TEST(TransfTest, SerialFormRoundTrips)
{
    const CZKIMTransf t = sampleTransforms().back();
    DoubleSink sink;
    t.WriteSerial(sink, 1);
    // Twelve doubles are the affine part alone; the constant last row is not written.
    EXPECT_EQ(sink.values.size(), 12u);
    CZKIMTransf read;
    ASSERT_TRUE(read.ReadSerial(sink, 1));
    EXPECT_EQ(read, t);

    DoubleSink other{{1, 2, 3}};
    CZKIMTransf untouched;
    // Reading with 2 is refused before the stream is touched: the position stays at 0 and the
    // target keeps its value.
    EXPECT_FALSE(untouched.ReadSerial(other, 2));
    EXPECT_TRUE(untouched.identity());
    EXPECT_EQ(other.next, 0u);
}

TEST(Matrix4Test, CastReversesTheProductOrder)
{
    const CZKIMTransf a = rotate_transf(0.3, CZKIMVector(0, 1, 1));
    const CZKIMTransf b = translate_transf(CZKIMVector(1, 2, 3)) * scale_transf(2);
    // Matrices act on column vectors, so the factor applied first stands on the right: b times a
    // here equals a * b as transforms.
    const CZKIMMatrix4 product = CZKIMMatrix4::Cast(b) * CZKIMMatrix4::Cast(a);
    expectNearTransf(product.ToTransf(), a * b);
    EXPECT_EQ(CZKIMMatrix4::ToTransf(CZKIMMatrix4(a)), a);
    const CZKIMMatrix4 m = CZKIMMatrix4::Cast(b);
    EXPECT_EQ(m.Transpose().Transpose(), m);
    EXPECT_EQ(m.Transpose()[3][0], m[0][3]);
    EXPECT_EQ(m.GetData()[3], m[0][3]);
    EXPECT_EQ(m[3][3], 1.0);
}

TEST(Matrix4Test, DecomposeRoundTrips)
{
    struct Case
    {
        double angle;
        CZKIMVector axis;
        CZKIMVector scale;
    };
    const Case cases[] = {
        {0.0, CZKIMVector::ZAxis, CZKIMVector(1, 1, 1)},
        {M_PI / 2, CZKIMVector::ZAxis, CZKIMVector(2, 3, 4)},
        {2.5, CZKIMVector(1, -2, 0.5), CZKIMVector(0.5, 0.5, 7)},
        {M_PI, CZKIMVector::XAxis, CZKIMVector(1, 2, 1)},
        {1.0, CZKIMVector(0, 1, 1), CZKIMVector(-2, 1, 1)},
    };
    for (const Case& c : cases) {
        CZKIMMatrix4 scaleMatrix = CZKIMMatrix4::Scale(c.scale);
        // Scaling comes before rotation, which is the order that Decompose takes apart.
        const CZKIMTransf t = scaleMatrix.ToTransf() * rotate_transf(c.angle, c.axis);
        SZKIMQuaternion q;
        CZKIMVector scale;
        ASSERT_TRUE(CZKIMMatrix4::Decompose(t, q, scale));
        EXPECT_TRUE(scale.IsEqual(c.scale, 1e-12));
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0, 1e-12);

        // Rebuild from the quaternion: rotation angle 2 acos(w) about (x, y, z).
        const CZKIMVector qAxis(q.x, q.y, q.z);
        // atan2 stays accurate near w = 1, where acos loses digits. At angle zero the vector part
        // vanishes too, so rotate_transf is given a zero axis and must still yield no rotation.
        const double qAngle = 2.0 * std::atan2(qAxis.len(), q.w);
        const CZKIMTransf rebuilt = scaleMatrix.ToTransf() * rotate_transf(qAngle, qAxis);
        expectNearTransf(rebuilt, t, 1e-12);

        CZKIMMatrix4 rotation;
        ASSERT_TRUE(CZKIMMatrix4::Decompose(t, rotation, scale));
        expectNearTransf(scaleMatrix.ToTransf() * rotation.ToTransf(), t, 1e-12);
    }
    SZKIMQuaternion q;
    CZKIMVector scale;
    EXPECT_TRUE(CZKIMMatrix4::Decompose(rotate_transf(M_PI / 2, CZKIMVector::ZAxis), q, scale));
    EXPECT_NEAR(q.z, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(q.w, std::sqrt(0.5), 1e-15);
    EXPECT_FALSE(CZKIMMatrix4::Decompose(scale_transf(0.0), q, scale));
    // The call before left w at the square root of 0.5, so reading 1 shows that a failed split
    // resets the quaternion to no rotation.
    EXPECT_EQ(q.w, 1.0);
}

TEST(Matrix4Test, ViewAndProjectionMatricesFollowOpenGl)
{
    const CZKIMMatrix4 view =
        CZKIMMatrix4::LookAtMatrix(CZKIMVector(0, 0, 10), CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    // The eye sits at z = 10 looking down -Z, so a point at z = 0 lies ten units ahead, which is
    // -10 in view space.
    const CZKIMVector4 eyePoint = view * CZKIMVector4(1, 2, 0, 1);
    EXPECT_NEAR(eyePoint[0], 1.0, 1e-15);
    EXPECT_NEAR(eyePoint[1], 2.0, 1e-15);
    EXPECT_NEAR(eyePoint[2], -10.0, 1e-15);

    const CZKIMMatrix4 ortho = CZKIMMatrix4::OrthoMatrix(-2, 2, -1, 1, 1, 11);
    // Near and far are distances along -Z: z = -1 is the near plane and maps to -1, z = -11 is the
    // far plane and maps to 1.
    EXPECT_NEAR((ortho * CZKIMVector4(2, 1, -1, 1))[2], -1.0, 1e-15);
    EXPECT_NEAR((ortho * CZKIMVector4(2, 1, -11, 1))[2], 1.0, 1e-15);
    EXPECT_NEAR((ortho * CZKIMVector4(2, 1, -1, 1))[0], 1.0, 1e-15);

    const CZKIMMatrix4 perspective = CZKIMMatrix4::PerspectiveMatrix(M_PI / 2, 2.0, 1, 100);
    // With a 90 degree vertical field of view, y = 1 at depth 1 lies on the top edge. Dividing by
    // the fourth component gives y = 1, and z = -1 for the near plane.
    const CZKIMVector4 clip = perspective * CZKIMVector4(0, 1, -1, 1);
    EXPECT_NEAR(clip[1] / clip[3], 1.0, 1e-15);
    EXPECT_NEAR(clip[2] / clip[3], -1.0, 1e-12);
}

TEST(Matrix4Test, DegenerateViewInputsGiveTheIdentity)
{
    // The second argument is a direction, not a target point: zero is degenerate here whatever the
    // eye position, and so is a direction parallel to the up vector below.
    EXPECT_EQ(CZKIMMatrix4::LookAtMatrix(CZKIMVector(1, 2, 3), CZKIMVector(), CZKIMVector::ZAxis), CZKIMMatrix4());
    EXPECT_EQ(CZKIMMatrix4::LookAtMatrix(CZKIMVector(1, 2, 3), CZKIMVector::ZAxis, CZKIMVector::ZAxis),
              CZKIMMatrix4());
    EXPECT_EQ(CZKIMMatrix4::OrthoMatrix(1, 1, 0, 1, 0, 1), CZKIMMatrix4());
    EXPECT_EQ(CZKIMMatrix4::PerspectiveMatrix(0.0, 1.0, 1, 10), CZKIMMatrix4());
}
