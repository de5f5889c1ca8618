#pragma once

// The patch instances of the scene: GUID <-> patch id (1, 2, 3, ... never
// reused), the simple PBR records by id (0, 1, 2, ...), and the per-instance
// tables of "custom_mesh_base" and "vir_base" that the GUID-keyed writes go to.
// The registries outlive a world; the tables are made for each world.
//
// The patch lock guards the ids, the PBR records and the tables, so any thread
// may register, write and look up; the tables are made, dropped, uploaded and
// drawn for picking on the engine thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/patch/CZKUNPatchTable.h"
#include "core/engine/scene/patch/CZKUNPbrMatRegistry.h"
#include "core/tool/geometry/PyramidRecords.h"
#include "platform/engine/Mesh.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMMatrix4.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

class CZKUNPatchRegistry {
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;

    void CreateTables();
    void DropTables();
    // Per frame: what changed in the tables goes to the engine.
    void Upload();
    // The table of "custom_mesh_base"; null without a set-up world.
    CZKUNPatchTable* GetMeshTable() const { return m_meshTable.get(); }

    // Output lists are appended to. Past the tables' capacity GUIDs get
    // kNoPatchId and records kNoPbrId, unregistered, and the refusal is logged.
    void GetGuids(std::vector<SZKFTGuid>& guids);
    bool AddIds(const std::vector<SZKFTGuid>& guids, std::vector<std::int32_t>& ids);
    bool AddPbrMats(const std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records, std::vector<std::int32_t>& ids);
    // Unregisters the GUIDs and resets their texels.
    void RemoveIds(const std::vector<SZKFTGuid>& guids);
    // Nothing for lists of different lengths; unregistered GUIDs are skipped with their value.
    void SetTransforms(const std::vector<SZKFTGuid>& guids,
                       const std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf>& transforms);
    void SetColors(const std::vector<SZKFTGuid>& guids, const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors);
    void SetVisible(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& visible);
    void SetFlag(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& flags);
    // Blending of "custom_mesh_base"; switching it on also makes it one-sided.
    void SetTransparent(bool on);
    // The highlight channel of the ids in both tables.
    void SetHighlight(const std::vector<std::int32_t>& ids, bool on);

    // The empty GUID for an id that is not registered.
    SZKFTGuid GetGuid(std::int32_t id);
    // kNoPatchId for a GUID that is not registered.
    std::int32_t GetId(const SZKFTGuid& guid);
    bool IsEmpty();

    // The first registered GUID among the ids the id render finds around the
    // window pixel; the empty GUID, without rendering, while none is registered.
    SZKFTGuid PickAtScreen(std::int32_t x, std::int32_t y);
    // Adds the GUIDs of the instances of the mesh that have a vertex inside
    // the view (the compute selection over the "custom_mesh_base" table).
    void SelectInView(std::set<SZKFTGuid>& guids, const Unigine::Ptr<Unigine::Mesh>& mesh,
                      const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& projection,
                      const ZKIM::GeometryPrimitiveResource::CZKIMMatrix4& modelview);

private:
    // The GUID's fields and name as they are, without making its text. Not
    // noexcept on purpose: libstdc++ then keeps each entry's hash, so lookups
    // compare GUIDs only on equal hashes and never hash the stored ones again.
    struct GuidHash {
        std::size_t operator()(const SZKFTGuid& guid) const;
    };

    // Calls write(ids, values) with the ids of the registered GUIDs and their
    // values; nothing without tables, for lists of different lengths or no
    // registered GUID.
    template <class Value, class Write>
    void WriteRegistered(const std::vector<SZKFTGuid>& guids, const std::vector<Value>& values, Write write);
    template <class Write>
    void ForEachTable(Write write);
    // Null for an id that is not registered.
    const SZKFTGuid* FindGuid(std::int32_t id) const;
    // kNoPatchId for a GUID that is not registered. The id after previous and
    // previous are tried first: batches mostly come in the order their GUIDs
    // were registered, and one GUID's values one after the other.
    std::int32_t FindId(const SZKFTGuid& guid, std::int32_t previous) const;

    std::mutex m_lock;
    std::unordered_map<SZKFTGuid, std::int32_t, GuidHash> m_ids;
    // By id (slot 0 unused); a removed id keeps its empty slot, as ids are never reused.
    std::vector<std::optional<SZKFTGuid>> m_guids{1};
    std::int32_t m_lastId = 0;
    // The last id a write found, where the next write starts looking, and the
    // ids of the write under way (kept for their storage).
    std::int32_t m_lastWritten = kNoPatchId;
    std::vector<std::int32_t> m_writeIds;
    CZKUNPbrMatRegistry m_pbrMats;
    std::unique_ptr<CZKUNPatchTable> m_meshTable;
    std::unique_ptr<CZKUNPatchTable> m_virtualTable;
};

}  // namespace ZKSmartUnigine
