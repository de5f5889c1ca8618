#pragma once

#include "core/tool/util/spatial/PrimitiveSpatial.h"
#include "core/tool/util/spatial/SpatialMatrix.h"
#include "core/tool/util/spatial/SpatialScene.h"

namespace glm {

// Gives an object of the scene a world transform. The first matrix other than the
// identity wraps the object in a PrimitiveSpatialInstance that owns it and takes its
// place in the tree; later matrices, the identity too, move the wrapper. False for a
// null object, a cluster (its placements carry their own matrices) and an object
// that is not in the scene.
bool SetSpatialMatrix(SpatialScene& scene, PrimitiveSpatial<double, 0>* spatial,
                      const Matrix4<double>& matrix);

}  // namespace glm
