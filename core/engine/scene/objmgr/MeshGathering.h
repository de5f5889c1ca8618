#pragma once

// World-space triangles of an engine mesh file, grouped by surface key.
#include <map>
#include <string>

#include "core/tool/geometry/PyramidRecords.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Objects.h"

namespace ZKSmartUnigine {

using SurfaceMap = std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>;

// A new engine mesh holding a copy of the object's mesh.
Unigine::Ptr<Unigine::Mesh> CopyStaticMesh(const Unigine::Ptr<Unigine::ObjectMeshStatic>& object);

// Adds every surface with positions and a valid material under the key of its
// visible-distance range, on/off state and material, so equal surfaces share
// one entry. False, with the map untouched, when the file gives no object
// or an object without surfaces (a missing or unreadable file).
bool BuildMeshFromModel(const std::wstring& path, SurfaceMap& surfaces);

}  // namespace ZKSmartUnigine
