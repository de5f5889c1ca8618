#pragma once

#include <vector>

#include "platform/geomodel/CZKIMMesh.h"
#include "platform/geomodel/CZKIMShell.h"

namespace ZKIM {
namespace GeometryModelResource {

// Meshes and shells made by the sweeps and extrusions.
struct SGeoMeshShellData
{
    std::vector<CZKIMMesh> meshes;
    std::vector<CZKIMShell> shells;
};

}  // namespace GeometryModelResource
}  // namespace ZKIM
