#pragma once

// The terrain holes of a world by GUID: prisms whose planes the terrain
// material ("hole_index", "hole_plane") and the materials given them
// ("hole_id") cut away, with wall and floor meshes where asked for. The hole
// lock guards the queue of hole meshes, which any thread may fill; everything
// else runs on the engine thread.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "core/tool/geometry/PyramidRecords.h"
#include "platform/engine/Node.h"
#include "platform/format/SZKFTGuid.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartUnigine {

class IZKUNContext;

class CZKUNSceneHoles {
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;

    struct SZKUNHoleRecord {
        ZKSmartPyramid::SZKTLHoleInfo hole;
        bool withWalls = false;
    };

    // Walls meet the scene through the context's engine manager.
    explicit CZKUNSceneHoles(IZKUNContext* context);
    CZKUNSceneHoles(const CZKUNSceneHoles&) = delete;
    CZKUNSceneHoles& operator=(const CZKUNSceneHoles&) = delete;
    ~CZKUNSceneHoles();

    // A new, empty container for the meshes of the world.
    void Init();
    // Deletes the meshes with their container; the holes stay registered.
    void DropMeshes();

    // A GUID already registered keeps its first record.
    void Add(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& hole, bool withWalls);
    void Remove(const SZKFTGuid& guid);
    // The holes that cut the material named by the GUID; an empty set stops the cutting.
    void SetMaterialHoles(const SZKFTGuid& material, const std::set<SZKFTGuid>& holes);
    // Queues the walls and floor of the hole for the next BuildQueuedMeshes; any thread.
    void QueueMesh(const SZKFTGuid& guid);
    // The texture of the hole's walls and floor (in place of the earth colour).
    void SetMaskImage(const SZKFTGuid& guid, const std::wstring& path);
    // Per frame: the walls and floors of the queued holes.
    void BuildQueuedMeshes();
    bool IsEmpty() const { return m_holes.empty(); }
    // The index of the hole in the hole images; -1 for one that has none.
    std::int32_t GetIndex(const SZKFTGuid& guid) const;

    // Columns one unit apart along the footprint, from the bottom up to the
    // scene surface; false when a column meets none.
    bool BuildWalls(const SZKUNHoleRecord& record, ZKSmartZkg::SZKLGZkgGeoTrangle& walls) const;
    bool BuildFloor(const SZKUNHoleRecord& record, ZKSmartZkg::SZKLGZkgGeoTrangle& floor) const;

private:
    // The planes of every hole into "hole_index" and "hole_plane" of the terrain material.
    void RebuildPlanes();
    void CreateMeshObject(const SZKFTGuid& guid, const ZKSmartZkg::SZKLGZkgGeoTrangle& walls,
                          const ZKSmartZkg::SZKLGZkgGeoTrangle& floor);
    void DeleteMesh(const SZKFTGuid& guid);

    IZKUNContext* m_context;
    std::map<SZKFTGuid, SZKUNHoleRecord> m_holes;
    std::map<SZKFTGuid, std::int32_t> m_indices;
    std::map<SZKFTGuid, std::wstring> m_textures;
    Unigine::Ptr<Unigine::Node> m_container;
    std::mutex m_lock;
    std::set<SZKFTGuid> m_queued;
};

}  // namespace ZKSmartUnigine
