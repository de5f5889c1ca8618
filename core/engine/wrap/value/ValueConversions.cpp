/*
 * Copies positions, vectors, boxes and matrices between the geometry model's types and the
 * engine's, component by component. Transforms go through a pair of templates shared by the float
 * and double engine matrices, and boxes through a third that reuses the position conversion. The
 * general 4x4 matrices have their own loops, because only the float engine matrix exchanges its
 * fourth row with them.
 */
#include "core/engine/wrap/value/ValueConversions.h"

using ZKIM::GeometryPrimitiveResource::TSMatrixData;
using namespace Unigine::Math;

namespace ZKSmartUnigine {

namespace {

// A transform holds three rows of four: the 3x3 linear part and the translation.
constexpr int kAffineRows = 3;
constexpr int kColumns = 4;

// Any engine matrix with get(row, column) into the CAD data of a transform.
template <class EngineMatrix>
CZKIMTransf toTransf(const EngineMatrix& m) {
    // The data of a default transform only supplies the storage; the loop overwrites all twelve
    // elements.
    TSMatrixData data = CZKIMTransf().GetCADMatrixData();
    for (int r = 0; r < kAffineRows; ++r)
        for (int c = 0; c < kColumns; ++c) data[r][c] = double(m.get(r, c));
    CZKIMTransf t;
    t.SetCADMatrixData(data);
    return t;
}

// The engine type cannot be deduced from the argument, so callers name it, as in
// fromTransf<mat4>(t).
template <class EngineMatrix>
EngineMatrix fromTransf(const CZKIMTransf& t) {
    using Element = decltype(EngineMatrix().get(0, 0));
    // Element is float for mat4 and double for dmat4, so the cast below rounds only in the float
    // case.
    const TSMatrixData data = t.GetCADMatrixData();
    // The loop stops after row 2, so the last row keeps what a default matrix has there, (0, 0, 0,
    // 1).
    EngineMatrix m;
    for (int r = 0; r < kAffineRows; ++r)
        for (int c = 0; c < kColumns; ++c) m.set(r, c, Element(data[r][c]));
    return m;
}

template <class EngineBox>
CZKIMBoundingBox toBoundingBox(const EngineBox& box) {
    // Validity must be tested on the engine box, before its corners are handed over and their
    // order is lost.
    if (!box.isValid()) return CZKIMBoundingBox();
    // Widening to dvec3 first lets float and double boxes share one path, and it changes no value.
    return CZKIMBoundingBox(CvtDVec3ToPosition(dvec3(box.minimum)), CvtDVec3ToPosition(dvec3(box.maximum)));
}

}  // namespace

CZKIMPosition CvtVec3ToPosition(const vec3& v) {
    return CZKIMPosition(v.x, v.y, v.z);
}
CZKIMPosition CvtDVec3ToPosition(const dvec3& v) {
    return CZKIMPosition(v.x, v.y, v.z);
}
vec3 CvtPositionToVec3(const CZKIMPosition& p) {
    return vec3(float(p.GetX()), float(p.GetY()), float(p.GetZ()));
}
dvec3 CvtPositionToDVec3(const CZKIMPosition& p) {
    return dvec3(p.GetX(), p.GetY(), p.GetZ());
}
vec3 CvtVectorToVec3(const CZKIMVector& v) {
    return vec3(float(v.GetX()), float(v.GetY()), float(v.GetZ()));
}
dvec3 CvtVectorToDVec3(const CZKIMVector& v) {
    return dvec3(v.GetX(), v.GetY(), v.GetZ());
}
CZKIMVector CvtVec3ToVector(const vec3& v) {
    return CZKIMVector(v.x, v.y, v.z);
}
CZKIMVector CvtDVec3ToVector(const dvec3& v) {
    return CZKIMVector(v.x, v.y, v.z);
}

// The geometry model takes box corners per axis in any order, so an empty
// engine box would come back as the box between its swapped corners.
CZKIMBoundingBox CvtBoundBoxToBoundingBox(const BoundBox& box) {
    return toBoundingBox(box);
}
CZKIMBoundingBox CvtWorldBoundBoxToBoundingBox(const WorldBoundBox& box) {
    return toBoundingBox(box);
}

// An empty geometry-model box reads its corners as the origin; it becomes the
// empty engine box, not a point.
WorldBoundBox CvtBoundingBoxToWorldBoundBox(const CZKIMBoundingBox& box) {
    // Without this test an empty box would turn into a valid box holding just the origin, and
    // would enlarge whatever it is merged into.
    if (box.IsEmpty()) return WorldBoundBox();
    return WorldBoundBox(CvtPositionToDVec3(box.LowPt()), CvtPositionToDVec3(box.HighPt()));
}

CZKIMTransf CvtMat4ToTransf(const mat4& m) {
    return toTransf(m);
}
CZKIMTransf CvtDMat4ToTransf(const dmat4& m) {
    return toTransf(m);
}
mat4 CvtTransfToMat4(const CZKIMTransf& t) {
    return fromTransf<mat4>(t);
}
dmat4 CvtTransfToDMat4(const CZKIMTransf& t) {
    return fromTransf<dmat4>(t);
}

CZKIMMatrix4 CvtMat4ToMatrix4(const mat4& m) {
    CZKIMMatrix4 result;
    // All four rows are copied, so a perspective projection survives; going through CZKIMTransf
    // would lose its last row.
    for (int r = 0; r < kColumns; ++r)
        for (int c = 0; c < kColumns; ++c) result[r][c] = m.get(r, c);
    return result;
}

CZKIMMatrix4 CvtDMat4ToMatrix4(const dmat4& m) {
    CZKIMMatrix4 result;
    // Row 3 is not written and keeps the value it has in a default CZKIMMatrix4.
    for (int r = 0; r < kAffineRows; ++r)
        for (int c = 0; c < kColumns; ++c) result[r][c] = m.get(r, c);
    return result;
}

mat4 CvtMatrix4ToMat4(const CZKIMMatrix4& m) {
    mat4 result;
    for (int r = 0; r < kColumns; ++r)
        for (int c = 0; c < kColumns; ++c) result.set(r, c, float(m[r][c]));
    return result;
}

dmat4 CvtMatrix4ToDMat4(const CZKIMMatrix4& m) {
    dmat4 result;
    // Only an affine matrix survives this: whatever row 3 of the argument holds is ignored without
    // notice.
    for (int r = 0; r < kAffineRows; ++r)
        for (int c = 0; c < kColumns; ++c) result.set(r, c, m[r][c]);
    return result;
}

}  // namespace ZKSmartUnigine
