#pragma once

#include <memory>

#include "core/tool/util/spatial/PrimitiveSpatial.h"
#include "core/tool/util/spatial/SpatialMembers.h"

namespace glm {

// Packs a float segment primitive (box current) into the smallest member that holds
// its ids, its indices and its run starts, and builds the element tree. The source
// stays with the caller.
std::unique_ptr<PrimitiveSpatial<double, 0>> CreateSegmentSpatial(const FloatPrimitive& source);

// The same for triangles.
std::unique_ptr<PrimitiveSpatial<double, 0>> CreateTriangleSpatial(const FloatPrimitive& source);

// Reads a stored spatial object: the tag byte chooses the member, whose Serialize
// reads the rest. Null for an unknown tag or a refused stored form.
std::unique_ptr<PrimitiveSpatial<double, 0>> ReadStoredSpatial(SpatialArchive& archive);

}  // namespace glm
