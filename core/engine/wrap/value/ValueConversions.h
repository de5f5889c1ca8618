#pragma once

// Where values cross between the geometry model (doubles) and the engine.
// Elements keep their row and column: both sides act on column vectors with
// the translation in column 3. Float results round each component to the
// nearest float; double results copy exactly.
#include "platform/engine/MathLib.h"
#include "platform/geomodel/CZKIMBoundingBox.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMPosition.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/geomodel/CZKIMVector.h"

namespace ZKSmartUnigine {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

CZKIMPosition CvtVec3ToPosition(const Unigine::Math::vec3& v);
CZKIMPosition CvtDVec3ToPosition(const Unigine::Math::dvec3& v);
Unigine::Math::vec3 CvtPositionToVec3(const CZKIMPosition& p);
Unigine::Math::dvec3 CvtPositionToDVec3(const CZKIMPosition& p);
Unigine::Math::vec3 CvtVectorToVec3(const CZKIMVector& v);
Unigine::Math::dvec3 CvtVectorToDVec3(const CZKIMVector& v);
CZKIMVector CvtVec3ToVector(const Unigine::Math::vec3& v);
CZKIMVector CvtDVec3ToVector(const Unigine::Math::dvec3& v);

// An empty box (minimum above maximum on some axis) stays empty on either side.
CZKIMBoundingBox CvtBoundBoxToBoundingBox(const Unigine::Math::BoundBox& box);
CZKIMBoundingBox CvtWorldBoundBoxToBoundingBox(const Unigine::Math::WorldBoundBox& box);
Unigine::Math::WorldBoundBox CvtBoundingBoxToWorldBoundBox(const CZKIMBoundingBox& box);

// The fourth row of a mat4 does not reach a CZKIMTransf, which has none.
CZKIMTransf CvtMat4ToTransf(const Unigine::Math::mat4& m);
CZKIMTransf CvtDMat4ToTransf(const Unigine::Math::dmat4& m);
// The fourth row becomes (0, 0, 0, 1).
Unigine::Math::mat4 CvtTransfToMat4(const CZKIMTransf& t);
Unigine::Math::dmat4 CvtTransfToDMat4(const CZKIMTransf& t);
CZKIMMatrix4 CvtMat4ToMatrix4(const Unigine::Math::mat4& m);
// Row 3 of the result is (0, 0, 0, 1).
CZKIMMatrix4 CvtDMat4ToMatrix4(const Unigine::Math::dmat4& m);
Unigine::Math::mat4 CvtMatrix4ToMat4(const CZKIMMatrix4& m);
// Row 3 of the argument is dropped.
Unigine::Math::dmat4 CvtMatrix4ToDMat4(const CZKIMMatrix4& m);

}  // namespace ZKSmartUnigine
