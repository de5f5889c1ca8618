#pragma once

// The per-vertex keys of patch meshes in the second texture-coordinate set:
// y = the instance id (the texel of its transform, colour and visibility),
// x = the key of its PBR record, made of a high byte and a low part.
#include "platform/engine/Mesh.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartUnigine {

// Appends one pair per vertex to the surface: x = (outlineCoords[k] << 16) +
// materialIds[k], y = batchIds[k]. The vertex count is the length of the first
// non-empty array of those three; an array of another length gives 0.
void WritePatchTexCoords(const Unigine::Ptr<Unigine::Mesh>& mesh, const ZKSmartZkg::SZKLGZkgGeoTrangle& tri,
                         int surface);

}  // namespace ZKSmartUnigine
