#pragma once

#include "core/tool/util/spatial/PrimitiveCluster.h"
#include "core/tool/util/spatial/PrimitiveImp.h"
#include "core/tool/util/spatial/PrimitiveInstance.h"
#include "core/tool/util/spatial/PrimitivePack.h"
#include "core/tool/util/spatial/PrimitiveSpatial.h"
#include "core/tool/util/spatial/PrimitiveSpatialImp.h"
#include "core/tool/util/spatial/PrimitiveSpatialInstance.h"

// Names of the members of the spatial family that the system uses.
namespace glm {

// Full-precision primitive in which callers build geometry.
using FloatPrimitive = PrimitiveImp<float, unsigned int, unsigned int, double, 0>;

// Quantized primitive with vertex ids A and indices I (16 or 32 bits each).
template <typename A, typename I>
using PackedPrimitive = PrimitivePack<unsigned short int, A, I, double, 0>;

// Spatial object over primitive class P with N vertices per element.
template <typename P, int N>
using ElementSpatial = PrimitiveSpatialImp<P, N, float, 16, double, 0>;

using FloatSegmentSpatial = ElementSpatial<FloatPrimitive, 2>;
using FloatTriangleSpatial = ElementSpatial<FloatPrimitive, 3>;

}  // namespace glm
