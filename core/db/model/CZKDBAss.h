#pragma once

// Binds one scene object to its owner project and to the engine scene:
// builds the object from its stored row, reports its border box, queues its
// rebuilds, prepares and builds its show data into the engine scene object of
// its GUID, and pushes component state to that engine object.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <pplx/pplxtasks.h>

#include "core/db/model/CZKDBMod.h"
#include "core/db/model/ModFactory.h"
#include "core/db/model/detail/PreparedDraw.h"
#include "core/tool/geometry/GeoToolMaps.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartUnigine {
class IZKUNSceneManager;
class IZKUNSceneObject;
}  // namespace ZKSmartUnigine

namespace ZKSmartDB {

class ClusterPlacements;
class IZKDBDrawMgr;

// The engine-side steps run on the engine thread and do nothing while the
// chain project -> manager -> draw manager -> context -> scene is broken.
class CZKDBAss
{
public:
    using Json = ZKSmartTool::CZKTLJson;
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    explicit CZKDBAss(ProjInternal* proj);
    // Takes the object out of the scene, then deletes it.
    ~CZKDBAss();
    CZKDBAss(const CZKDBAss&) = delete;
    CZKDBAss& operator=(const CZKDBAss&) = delete;

    ProjInternal* GetProj() const { return m_proj; }
    CZKDBMod* GetMod() const { return m_mod.get(); }
    // Takes the object and gives it this assembly.
    void SetMod(std::unique_ptr<CZKDBMod> mod);

    // The object named by the row's "type", loaded from the row; it stays
    // attached when its load fails.
    bool LoadInfo(const Json& row);
    // Why the last LoadInfo failed.
    const std::wstring& GetLastError() const { return m_lastError; }
    // Null for a type the factory does not build.
    std::unique_ptr<CZKDBMod> CreateMod(const std::wstring& type);
    // Adds the border volume in the project's parent frame; false, box
    // untouched, without a border (no footprint points or a negative height).
    bool GetBorderBox(CZKIMBoundingBox& box) const;
    bool RequestRebuild();
    bool RemoveFromScene();
    void RefreshTransf();

    // Show data: prepared on a worker, built on the engine thread. A
    // preparation asked for while another runs starts when that one ended,
    // so preparations of one object never overlap and the last asked wins.
    pplx::task<std::wstring> PrepareShowInfo();
    // Adds the work done to cost; false when nothing was prepared or the
    // engine object cannot be had.
    bool BuildDraw(std::uint32_t& cost);

    void ApplyCompTransf(CZKDBComp* comp, const CZKIMTransf& worldTransf);
    // A batched object draws each of its components as a per-instance patch,
    // whose transform is applied in the object's own frame.
    bool DrawsAsPatches() const;
    CZKIMTransf PatchTransfOf(const CZKIMTransf& worldTransf) const;
    void ApplyCompVisible(CZKDBComp* comp);
    void ApplyCompDisplayFlag(CZKDBComp* comp);
    void ApplyCompColor(CZKDBComp* comp);
    void ApplyCompSelection(CZKDBComp* comp);

    ZKSmartUnigine::IZKUNSceneObject* GetSceneObject(bool create) const;
    ZKSmartUnigine::IZKUNSceneManager* GetSceneManager() const;

private:
    pplx::task<std::wstring> prepareNow();
    void PrepareDrawData(ProjMgrInternal* mgr, const SZKDBShowInfo& info, detail::PreparedDraw& prepared);
    void AddMatMapMesh(detail::PreparedDraw& prepared, IZKDBDrawMgr* draw,
                       const ZKSmartPyramid::SurfaceMap& batches, bool water);
    void AddSkinnedMeshes(detail::PreparedDraw& prepared, IZKDBDrawMgr* draw, const SZKDBShowInfo& info);
    void AddDecalMeshes(detail::PreparedDraw& prepared, IZKDBDrawMgr* draw, const SZKDBShowInfo& info);
    void ApplyAfterBuild(ZKSmartUnigine::IZKUNSceneObject* object);
    // Placements moved into the scene by the project transform; hidden components left out.
    std::vector<ZKSmartPyramid::SZKTLRelInclude> scenePlacements() const;
    IZKDBDrawMgr* drawMgr() const;
    bool drawsOneComp() const;
    CZKIMTransf sceneTransf() const;
    CZKIMTransf projTransf() const;

    // Takes the object and notes what its kind needs of the assembly.
    void adopt(std::unique_ptr<CZKDBMod> mod);

    ProjInternal* const m_proj;
    std::unique_ptr<CZKDBMod> m_mod;
    SZKDBModKind m_kind;
    bool m_clusterType = false;
    ClusterPlacements* m_cluster = nullptr;
    std::mutex m_prepareMutex;
    pplx::task<std::wstring> m_lastPrepare = pplx::task_from_result(std::wstring());
    // Written by the preparation's continuation, taken by the build.
    std::mutex m_preparedMutex;
    detail::PreparedDraw m_prepared;
    std::wstring m_lastError;
    // The inverse of the scene transform with the object and project
    // transforms it was made of, and the last patch transform made with it
    // (a move asks for it twice); engine thread.
    struct SceneInverse
    {
        bool made = false;
        CZKIMTransf mod;
        CZKIMTransf proj;
        CZKIMTransf inverse;
        bool hasLast = false;
        CZKIMTransf lastWorld;
        CZKIMTransf lastPatch;
    };
    mutable SceneInverse m_sceneInverse;
};

}  // namespace ZKSmartDB
