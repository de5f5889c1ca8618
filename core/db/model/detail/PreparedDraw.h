#pragma once

// Engine meshes prepared off the engine thread, waiting for the build.
#include <cstdint>
#include <vector>

#include "core/engine/scene/object/SZKUNSceneRecords.h"

namespace ZKSmartDB::detail {

struct PreparedDraw
{
    std::vector<ZKSmartUnigine::SZKUNMeshInfo> meshes;
    std::vector<ZKSmartUnigine::SZKUNDynamicInfo> lines;
    std::vector<ZKSmartUnigine::SZKUNDecalInfo> decals;
    std::vector<ZKSmartUnigine::SZKUNMeshInfo> skinned;
    std::int32_t engineNode = 0;

    bool IsEmpty() const
    {
        return meshes.empty() && lines.empty() && decals.empty() && skinned.empty() && engineNode == 0;
    }
    void Clear() { *this = PreparedDraw(); }
};

}  // namespace ZKSmartDB::detail
