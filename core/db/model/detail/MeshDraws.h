#pragma once

// Turns the decoded meshes of a glTF model into the surface batches of a show
// record, the way the mesh and skeletal-mesh objects draw them: per-vertex
// and per-instance batch classes become engine patch ids, instances are
// copied in place, and the material kind tells the draw how to make them.
#include <cstdint>
#include <map>
#include <vector>

#include "core/db/model/ShowRecords.h"
#include "core/tool/formats/builder/CZKTLGltfSence.h"

namespace ZKSmartUnigine {
class IZKUNSceneManager;
}

namespace ZKSmartDB::detail {

// The engine ids of one preparation's batch classes and PBR materials.
class MeshPatchIds
{
public:
    // Registers the scene's batch classes and, with pbr, its batch PBR
    // materials with the scene manager; without one no class has an id.
    MeshPatchIds(const ZKSmartTool::CZKTLGltfSence& scene, ZKSmartUnigine::IZKUNSceneManager* sceneMgr, bool pbr);

    const std::vector<ZKSmartFormat::SZKFTGuid>& GetClasses() const { return m_classes; }
    // False for an index outside the classes or a class without an id.
    bool ClassId(std::int32_t classIndex, std::int32_t& id) const;
    // The id of a class, 0 when it has none.
    std::int32_t ClassIdOrZero(std::int32_t classIndex) const;
    // The id of a PBR material index; an index without one maps to 0 from then on.
    std::int32_t PbrId(std::int32_t materialIndex);
    bool RemapsPbr() const { return m_pbr; }

private:
    std::vector<ZKSmartFormat::SZKFTGuid> m_classes;
    std::vector<std::int32_t> m_classIds;
    std::map<std::int32_t, std::int32_t> m_pbrIds;
    bool m_pbr;
};

// Adds every mesh that has an instance transform under copies of the key
// template (its range and flags; the material comes from the mesh). The
// meshes are consumed: their arrays are moved into the record where they can.
void AddMeshDraws(std::vector<ZKSmartPyramid::SZKTLMatMapGether>&& meshes,
                  const ZKSmartPyramid::SZKTLSurfaceIndex& keyTemplate, MeshPatchIds& ids, SZKDBShowInfo& info);

}  // namespace ZKSmartDB::detail
