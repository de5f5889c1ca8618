/*
 * Checks that values keep their meaning when they cross between the geometry model and the engine.
 * A shared list of transforms is sent there and back, and is also compared by where it moves a
 * point, which would expose a transposed matrix that a round trip alone would hide. Further tests
 * cover product order, the fourth matrix row, singular matrices, float rounding and empty boxes.
 * Double paths are mostly compared exactly, float paths within a tolerance or against the nearest
 * float.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine/wrap/value/ValueConversions.h"

using namespace ZKSmartUnigine;
using namespace ZKIM::GeometryPrimitiveResource;
using namespace Unigine::Math;

namespace {

struct TransfCase {
    const char* name;
    CZKIMTransf transf;
};

// Rotation, non-uniform scale and translation, alone and combined.
std::vector<TransfCase> transfCases() {
    // The axis and the three scale factors all differ, so swapped rows, columns or axes change the
    // result.
    const CZKIMTransf rotation = rotate_transf(0.7, CZKIMVector(1, 2, 3));
    const CZKIMTransf scale = CZKIMMatrix4::Scale(CZKIMVector(2, 0.5, 3)).ToTransf();
    const CZKIMTransf translation = translate_transf(CZKIMVector(1000.25, -20.5, 3.75));
    return {
        {"identity", CZKIMTransf()},
        {"rotation", rotation},
        {"scale", scale},
        {"translation", translation},
        {"scale then rotation then translation", scale * rotation * translation},
        {"mirror then translation", reflect_transf(CZKIMVector(0, 1, 0)) * translation},
    };
}

// Compares the three rows and four columns of a transform; a failure prints the row and column.
void expectNear(const CZKIMTransf& a, const CZKIMTransf& b, double tolerance) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.At(r, c), b.At(r, c), tolerance) << r << "," << c;
}

}  // namespace

TEST(ValueConversions, TransformsRoundTripExactlyThroughDoublesAndWithinFloatRounding) {
    for (const TransfCase& c : transfCases()) {
        SCOPED_TRACE(c.name);
        // No arithmetic happens on the double path, so even the combined transforms must come back
        // equal, not just near.
        EXPECT_EQ(CvtDMat4ToTransf(CvtTransfToDMat4(c.transf)), c.transf);
        EXPECT_EQ(CvtMatrix4ToDMat4(CvtDMat4ToMatrix4(CvtTransfToDMat4(c.transf))),
                  CvtTransfToDMat4(c.transf));
        // The largest element is about 1000, where neighbouring floats are roughly 6e-5 apart, so
        // 1e-3 leaves ample room.
        expectNear(CvtMat4ToTransf(CvtTransfToMat4(c.transf)), c.transf, 1e-3);
        const mat4 single = CvtTransfToMat4(c.transf);
        // Starting from floats the trip is exact again: widening to double loses nothing, and
        // rounding back gives the same float.
        EXPECT_EQ(CvtTransfToMat4(CvtMat4ToTransf(single)), single);
        EXPECT_EQ(CvtMatrix4ToMat4(CvtMat4ToMatrix4(single)), single);
    }
}

TEST(ValueConversions, EngineMatricesMovePointsAsTheTransformDoes) {
    const CZKIMPosition p(3.5, -2.25, 7);
    for (const TransfCase& c : transfCases()) {
        SCOPED_TRACE(c.name);
        // The geometry model's own Apply is the reference for both engine matrices.
        const dvec3 expected = CvtPositionToDVec3(c.transf.Apply(p));
        const dvec3 moved = CvtTransfToDMat4(c.transf) * CvtPositionToDVec3(p);
        // The point is multiplied by separate code on each side, so the last bits may differ.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(moved[i], expected[i], 1e-9);
        const vec3 movedSingle = CvtTransfToMat4(c.transf) * CvtPositionToVec3(p);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(movedSingle[i], expected[i], 1e-3);
    }
}

// The geometry model's a * b applies a first; the engine's A * B applies B first.
TEST(ValueConversions, ProductsKeepTheirOrderOfApplication) {
    const CZKIMTransf first = rotate_transf(0.3, CZKIMVector(0, 0, 1));
    const CZKIMTransf second = translate_transf(CZKIMVector(5, 6, 7));
    // The rotation comes first on both sides: it is the right factor for the engine and the left
    // one for the geometry model.
    const dmat4 product = CvtTransfToDMat4(second) * CvtTransfToDMat4(first);
    const dmat4 converted = CvtTransfToDMat4(first * second);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(converted.get(r, c), product.get(r, c), 1e-12);
}

TEST(ValueConversions, TranslationSitsInColumnThree) {
    // The components 1, 2 and 3 differ, so a swapped axis would show.
    const dmat4 m = CvtTransfToDMat4(translate_transf(CZKIMVector(1, 2, 3)));
    EXPECT_EQ(m.getTranslate(), dvec3(1, 2, 3));
    EXPECT_EQ(dmat4(rotation(m)), dmat4::IDENTITY);
    // Row 1, column 3 holds the y translation.
    EXPECT_EQ(CvtDMat4ToTransf(m).GetCADMatrixData()[1][3], 2.0);
}

TEST(ValueConversions, ProjectiveRowReachesMatrix4ButNotTransf) {
    const mat4 projection = perspective(60.0f, 1.5f, 0.5f, 1000.0f);
    // If this element were 0, the matrix might have an ordinary last row and the checks below
    // would prove nothing.
    ASSERT_NE(projection.m32, 0.0f);
    EXPECT_EQ(CvtMatrix4ToMat4(CvtMat4ToMatrix4(projection)), projection);
    const mat4 affine = CvtTransfToMat4(CvtMat4ToTransf(projection));
    // The projective row is replaced on the way through the transform, while the rows above it
    // arrive unchanged.
    EXPECT_EQ(affine.getRow(3), vec4(0, 0, 0, 1));
    EXPECT_EQ(affine.getRow(2), projection.getRow(2));

    const CZKIMMatrix4 fromDouble = CvtDMat4ToMatrix4(CvtTransfToDMat4(CvtMat4ToTransf(projection)));
    // A dmat4 brings no fourth row, so the result must have the one of a default CZKIMMatrix4.
    EXPECT_EQ(fromDouble[3], CZKIMMatrix4()[3]);
}

// Nothing is inverted here, so singular matrices pass unchanged and never as NaN.
TEST(ValueConversions, SingularMatricesPassUnchanged) {
    // A zero scale in y flattens everything onto a plane, so this transform has no inverse.
    CZKIMTransf flat = CZKIMMatrix4::Scale(CZKIMVector(1, 0, 1)).ToTransf();
    TSMatrixData zero;
    // Clears all elements, the linear part as well as the translation.
    for (auto& row : zero.m)
        for (double& v : row) v = 0;
    CZKIMTransf allZero;
    allZero.SetCADMatrixData(zero);
    for (const CZKIMTransf& t : {flat, allZero}) {
        EXPECT_EQ(CvtDMat4ToTransf(CvtTransfToDMat4(t)), t);
        EXPECT_EQ(CvtMat4ToTransf(CvtTransfToMat4(t)), t);
    }
}

TEST(ValueConversions, PositionsAndVectorsRoundFloatsAndCopyDoubles) {
    struct Case {
        CZKIMPosition position;
        vec3 single;
    };
    // Near one million, floats are 1/16 apart: 1000000.3 lies between .25 and .3125 and rounds to
    // the closer .3125.
    const Case cases[] = {
        {CZKIMPosition(1000000.3, 0, 0), vec3(1000000.3125f, 0, 0)},
        {CZKIMPosition(-0.1, 0.5, 1e-3), vec3(-0.1f, 0.5f, 1e-3f)},
        {CZKIMPosition(0, 0, 0), vec3(0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CvtPositionToVec3(c.position), c.single);
        // The way through dvec3 must give back the very same doubles, including 1000000.3, which
        // no float can hold.
        EXPECT_EQ(CvtDVec3ToPosition(CvtPositionToDVec3(c.position)), c.position);
        EXPECT_EQ(CvtVec3ToPosition(c.single), CZKIMPosition(c.single.x, c.single.y, c.single.z));
        // Vectors have their own conversion functions, so the same numbers are run through them as
        // well.
        const CZKIMVector v = c.position.AsVector();
        EXPECT_EQ(CvtVectorToVec3(v), c.single);
        EXPECT_EQ(CvtDVec3ToVector(CvtVectorToDVec3(v)), v);
        EXPECT_EQ(CvtVec3ToVector(c.single), CZKIMVector(c.single.x, c.single.y, c.single.z));
    }
    EXPECT_EQ(CvtPositionToVec3(CZKIMPosition(1000000.3, 0, 0)).x, 1000000.3125f);
}

TEST(ValueConversions, BoxesRoundTripAndEmptyBoxesStayEmpty) {
    // 3.1 and 1e6 + 0.3 are not exact floats; a detour through float anywhere would break the
    // equality.
    const CZKIMBoundingBox box(CZKIMPosition(-1.5, 2, 3.1), CZKIMPosition(4, 5.25, 1e6 + 0.3));
    const WorldBoundBox world = CvtBoundingBoxToWorldBoundBox(box);
    EXPECT_EQ(world.minimum, dvec3(-1.5, 2, 3.1));
    EXPECT_EQ(world.maximum, dvec3(4, 5.25, 1e6 + 0.3));
    EXPECT_EQ(CvtWorldBoundBoxToBoundingBox(world), box);

    const BoundBox single(vec3(-1, 0, 1), vec3(2, 3, 1000000.3f));
    const CZKIMBoundingBox widened = CvtBoundBoxToBoundingBox(single);
    EXPECT_EQ(widened.LowPt(), CZKIMPosition(-1, 0, 1));
    // The rounding happened when the float box was made; widening keeps that value exactly.
    EXPECT_EQ(widened.HighPt().GetZ(), 1000000.3125);

    // Equal corners are a box of zero size, which is not the same as an empty one.
    const BoundBox point(vec3(1, 2, 3), vec3(1, 2, 3));
    EXPECT_FALSE(CvtBoundBoxToBoundingBox(point).IsEmpty());

    // Only x is inverted, 1 above 0. With its corners sorted this would pass for the unit cube, so
    // one bad axis must be enough to make it empty.
    const BoundBox inverted(vec3(1, 0, 0), vec3(0, 1, 1));
    EXPECT_TRUE(CvtBoundBoxToBoundingBox(BoundBox()).IsEmpty());
    EXPECT_TRUE(CvtBoundBoxToBoundingBox(inverted).IsEmpty());
    EXPECT_TRUE(CvtWorldBoundBoxToBoundingBox(WorldBoundBox()).IsEmpty());
    EXPECT_FALSE(CvtBoundingBoxToWorldBoundBox(CZKIMBoundingBox()).isValid());
}
