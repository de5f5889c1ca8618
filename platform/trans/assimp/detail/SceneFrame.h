#pragma once

#include "platform/geomodel/CZKIMTransf.h"

struct aiScene;

namespace ZKSmartTrans {
namespace detail {

// The transform from a scene's coordinates into the native frame: millimetres,
// right-handed, Z up. Assimp scenes are Y up with the front along +Z, which
// native (x, y, z) = (X, -Z, Y) turns upright; a file that declares its axes
// (FBX's "UpAxis", "FrontAxis" and "CoordAxis" with their signs, which Assimp
// passes on unapplied) is turned from those axes instead. `metresPerUnit` is the
// scene's unit.
ZKIM::GeometryPrimitiveResource::CZKIMTransf SceneFrame(const aiScene& scene, double metresPerUnit);

}  // namespace detail
}  // namespace ZKSmartTrans
