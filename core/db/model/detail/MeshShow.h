#pragma once

// The show-data chain of the glTF mesh objects (mesh, skeletal mesh).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/db/model/ShowRecords.h"
#include "core/db/model/detail/GltfLoad.h"

namespace ZKSmartUnigine {
class IZKUNSceneManager;
}

namespace ZKSmartDB::detail {

struct MeshShowSpec
{
    std::wstring path;
    ZKSmartPyramid::SZKTLSurfaceIndex key;
    // Batch PBR materials registered and per-vertex material indices remapped.
    bool pbr = true;
    // The model's skinned meshes and animations go to the record too.
    bool skinned = false;
    ZKSmartUnigine::IZKUNSceneManager* sceneMgr = nullptr;
    // Called with the model's batch classes once they are known; may be empty.
    std::function<void(const std::vector<ZKSmartFormat::SZKFTGuid>&)> onClasses;
};

// Loads the model and fills the record; the task yields "" or the error text
// and never ends by an exception.
pplx::task<std::wstring> PrepareMeshShow(const GltfSource& source, const MeshShowSpec& spec,
                                         const std::shared_ptr<SZKDBShowInfo>& info);

}  // namespace ZKSmartDB::detail
