// Show data prepared into engine meshes off the engine thread, and built
// into the engine scene object on it.
#include "core/db/model/CZKDBAss.h"

#include <limits>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/model/ModKindParts.h"
#include "core/db/model/ShowRecords.h"
#include "core/engine/host/director/IZKUNDirector.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using ZKSmartPyramid::SurfaceMap;
using ZKSmartPyramid::SZKTLSurfaceIndex;
using ZKSmartUnigine::CZKUNMesh;
using ZKSmartUnigine::SZKUNSurfaceInfo;

// Above this many triangles static geometry is split into meshes of about kSplitLimit.
constexpr std::size_t kOneMeshTriangles = 25000;
// Lower than the threshold, so geometry is split only when it exceeds one part by more than 5000
// triangles: 24000 stay one mesh, 30000 are split.
constexpr unsigned int kSplitLimit = 20000;

CZKUNMesh newEngineMesh()
{
    return ZKSmartUnigine::GetIUNDirector()->CreateMesh(L"");
}

// Looks up the material's GUID without loading the material; BuildDraw does that later. The codes
// are reduced to yes or no, so a code1 of 3 and one of 1 both set displayFlagA.
SZKUNSurfaceInfo surfaceOf(IZKDBDrawMgr* draw, const SZKTLSurfaceIndex& key)
{
    SZKUNSurfaceInfo surface;
    surface.material = draw->GetMatGuid(key.mat);
    surface.minVisibleDistance = key.minVisibleDistance;
    surface.maxVisibleDistance = key.maxVisibleDistance;
    surface.displayFlagA = key.code1 != 0;
    surface.displayFlagB = key.code2 != 0;
    return surface;
}

// Three indices make a triangle: 75000 indices count as 25000 triangles, which is not above the
// one-mesh limit.
std::size_t triangleCount(const SurfaceMap& batches)
{
    std::size_t count = 0;
    for (const auto& batch : batches)
        for (const auto& set : batch.second.trangleMap)
            count += set.second.indices.size() / 3;
    return count;
}

// Adds in 64 bits and stops at the largest 32-bit value instead of wrapping round to a small cost:
// 4294967000 plus 1000 gives 4294967295.
void addCost(std::uint32_t& cost, std::int64_t amount)
{
    const std::int64_t total = std::int64_t(cost) + amount;
    cost = std::uint32_t(std::min<std::int64_t>(total, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

// The returned text is empty on success and otherwise says what went wrong. m_lastPrepare starts
// as a finished task, so the first call runs at once. Three calls in a row run one after the
// other, and a successful third one replaces what the earlier ones prepared.
pplx::task<std::wstring> CZKDBAss::PrepareShowInfo()
{
    if (!m_mod)
        return pplx::task_from_result(std::wstring(L"no scene object"));
    std::lock_guard<std::mutex> lock(m_prepareMutex);
    if (m_lastPrepare.is_done())
        m_lastPrepare = prepareNow();
    else
        m_lastPrepare = m_lastPrepare.then([this](const pplx::task<std::wstring>&) { return prepareNow(); });
    return m_lastPrepare;
}

// The show record is shared between the call and its continuation, so it lives until the meshes
// are made. An exception thrown by GetShowInfo itself becomes the result text, while one inside
// its task skips the continuation and reaches whoever waits for the returned task. The
// continuation may use this object because the destructor waits for it.
pplx::task<std::wstring> CZKDBAss::prepareNow()
{
    auto info = std::make_shared<SZKDBShowInfo>();
    pplx::task<std::wstring> shown;
    try {
        shown = m_mod->GetShowInfo(info);
    } catch (const std::exception& error) {
        return pplx::task_from_result(CZKTLStrTool::CvtUtf8ToWStr(error.what()));
    }
    return shown.then([this, info](const std::wstring& text) {
        // Passes the message on and leaves m_prepared alone, so an earlier preparation not yet
        // built can still be built.
        if (!text.empty())
            return text;
        // Filled without the lock and moved into m_prepared in one step, so BuildDraw cannot meet
        // half-made data and does not wait while meshes are made.
        detail::PreparedDraw prepared;
        try {
            PrepareDrawData(ProjMgrOf(m_proj), *info, prepared);
        } catch (const std::exception& error) {
            std::lock_guard<std::mutex> lock(m_preparedMutex);
            // Data of an earlier preparation is dropped as well, so BuildDraw does not show it
            // after this failure.
            m_prepared.Clear();
            return CZKTLStrTool::CvtUtf8ToWStr(error.what());
        }
        std::lock_guard<std::mutex> lock(m_preparedMutex);
        m_prepared = std::move(prepared);
        return std::wstring();
    });
}

// Returning early leaves the prepared data empty; prepareNow still stores it and reports success,
// and BuildDraw then has nothing to build.
void CZKDBAss::PrepareDrawData(ProjMgrInternal* mgr, const SZKDBShowInfo& info, detail::PreparedDraw& prepared)
{
    if (info.IsEmpty() || !mgr)
        return;
    IZKDBDrawMgr* draw = mgr->GetDrawMgr();
    if (!draw)
        return;
    if (!info.surfaces.empty()) {
        const std::wstring type = m_mod->GetType();
        ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager();
        // The spatial manager gets the triangles whole, before any split into meshes, under the
        // object's GUID. Clusters have a call of their own, since their triangles are placed many
        // times.
        if (ZKSmartTool::CZKTLSpatialMgr* spatial = scene ? scene->GetSpatialMgr() : nullptr) {
            if (type == ModType::kCluster)
                spatial->SetClusterTriangleGether(m_mod->GetGuid(), info.surfaces);
            else
                spatial->SetTriangleGether(m_mod->GetGuid(), info.surfaces);
        }
        // Water and clusters stay one mesh whatever their size; the limit applies to static
        // geometry alone.
        if (type == ModType::kWaterMesh || type == ModType::kCluster) {
            AddMatMapMesh(prepared, draw, info.surfaces, type == ModType::kWaterMesh);
        } else if (triangleCount(info.surfaces) > kOneMeshTriangles) {
            std::vector<SurfaceMap> parts;
            CZKTLGeoTool::SplitTrangleGetherMatMap(info.surfaces, kSplitLimit, parts);
            for (const SurfaceMap& part : parts)
                AddMatMapMesh(prepared, draw, part, false);
        } else {
            AddMatMapMesh(prepared, draw, info.surfaces, false);
        }
    }
    AddSkinnedMeshes(prepared, draw, info);
    AddDecalMeshes(prepared, draw, info);
    if (info.engineNode != 0)
        prepared.engineNode = info.engineNode;
}

// Turns a map of batches into at most one mesh, plus one line record for each batch that has step
// line points. Tangents are made for water only.
void CZKDBAss::AddMatMapMesh(detail::PreparedDraw& prepared, IZKDBDrawMgr* draw, const SurfaceMap& batches,
                             bool water)
{
    ZKSmartUnigine::SZKUNMeshInfo item;
    item.mesh = newEngineMesh();
    for (const auto& [key, gether] : batches) {
        const SZKUNSurfaceInfo surface = surfaceOf(draw, key);
        // item.surfaces runs parallel to the surfaces of the mesh, so an entry is added just when
        // the mesh took the triangles. A batch with two sets of which one is refused gives one
        // entry; adding two would shift the materials of all later surfaces.
        for (const auto& set : gether.trangleMap)
            if (item.mesh.AddTrangle(set.second, false))
                item.surfaces.push_back(surface);
        if (!gether.stepLine.points.empty()) {
            ZKSmartUnigine::SZKUNDynamicInfo line;
            line.positions = gether.stepLine.points;
            line.attribute1 = gether.stepLine.batchIds;
            line.attribute3 = gether.stepLine.materialIds;
            line.material = surface.material;
            prepared.lines.push_back(std::move(line));
        }
    }
    // Lines were already stored in the loop, so a batch map of lines alone still gets drawn
    // although its empty mesh is dropped.
    if (item.surfaces.empty())
        return;
    if (water)
        item.mesh.CreateTangents();
    item.mesh.CreateBounds();
    prepared.meshes.push_back(std::move(item));
}

void CZKDBAss::AddSkinnedMeshes(detail::PreparedDraw& prepared, IZKDBDrawMgr* draw, const SZKDBShowInfo& info)
{
    for (const ZKSmartPyramid::SZKTLSkeletalMeshInfo& skin : info.skinned) {
        ZKSmartUnigine::SZKUNMeshInfo item;
        item.mesh = newEngineMesh();
        // Bones are added in order, so a bone's index in the mesh is its position in skin.bones;
        // the loop below sets the transforms by that index.
        for (const ZKSmartPyramid::SZKTLBoneInfo& bone : skin.bones)
            item.mesh.AddBone(CZKTLStrTool::CvtWStrToAnsi(bone.name), bone.parent);
        for (std::size_t i = 0; i < skin.bones.size(); ++i)
            item.mesh.SetBoneTransform(int(i), skin.bones[i].transf);
        for (const ZKSmartPyramid::SZKTLAnimInfo& animation : skin.animations) {
            const int id = item.mesh.AddAnimation(CZKTLStrTool::CvtWStrToAnsi(animation.name));
            item.mesh.SetAnimationBones(id, animation.joints);
            // The first joint's track sets the number of frames. With tracks of 30 and 20 frames
            // the animation has 30, and the second joint gets a default transform from frame 20
            // on; frames beyond the first track's length are left out.
            const std::size_t frames = animation.frames.empty() ? 0 : animation.frames.front().size();
            item.mesh.SetNumAnimationFrames(id, int(frames));
            for (std::size_t f = 0; f < frames; ++f) {
                std::vector<ZKIM::GeometryPrimitiveResource::CZKIMTransf> pose;
                for (const auto& keys : animation.frames)
                    pose.push_back(f < keys.size() ? keys[f] : ZKIM::GeometryPrimitiveResource::CZKIMTransf());
                item.mesh.SetAnimationFrame(id, int(f), pose);
            }
        }
        for (const auto& [key, gether] : skin.surfaces) {
            const SZKUNSurfaceInfo surface = surfaceOf(draw, key);
            for (const auto& set : gether.trangleMap)
                if (item.mesh.AddTrangle(set.second, false))
                    item.surfaces.push_back(surface);
        }
        item.mesh.CreateBounds();
        // Unlike in AddMatMapMesh, the item is kept even when no surface was added.
        prepared.skinned.push_back(std::move(item));
    }
}

void CZKDBAss::AddDecalMeshes(detail::PreparedDraw& prepared, IZKDBDrawMgr* draw, const SZKDBShowInfo& info)
{
    for (const SZKDBShowItem& decal : info.decals) {
        if (decal.geometry.positions.empty())
            continue;
        ZKSmartUnigine::SZKUNDecalInfo item;
        item.material = draw->GetMatGuid(decal.key.mat);
        item.minVisibleDistance = decal.key.minVisibleDistance;
        item.maxVisibleDistance = decal.key.maxVisibleDistance;
        item.displayFlagA = decal.key.code1 != 0;
        item.displayFlagB = decal.key.code2 != 0;
        item.radius = decal.radius;
        item.mesh = newEngineMesh();
        item.mesh.AddTrangle(decal.geometry, false);
        item.mesh.CreateBounds();
        prepared.decals.push_back(std::move(item));
    }
}

// Everything that can fail is checked before the prepared data is taken, so when the engine object
// cannot be had the data stays for a later try. Once taken, it is built one time; another call
// returns false until a new preparation ends. The lock is released before the engine work starts.
bool CZKDBAss::BuildDraw(std::uint32_t& cost)
{
    detail::PreparedDraw prepared;
    ZKSmartUnigine::IZKUNSceneObject* object = nullptr;
    IZKDBDrawMgr* draw = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_preparedMutex);
        if (m_prepared.IsEmpty() || !m_mod)
            return false;
        object = GetSceneObject(true);
        draw = drawMgr();
        if (!object || !draw)
            return false;
        prepared = std::move(m_prepared);
        m_prepared.Clear();
    }
    // Clears what an earlier build put into the object, which would otherwise be drawn together
    // with the new meshes.
    object->ClearNodes();
    addCost(cost, m_mod->GetImageNum());
    const std::wstring type = m_mod->GetType();
    for (const ZKSmartUnigine::SZKUNMeshInfo& item : prepared.meshes) {
        // Materials are loaded before the mesh that refers to them is handed to the scene object.
        for (const SZKUNSurfaceInfo& surface : item.surfaces)
            draw->LoadMat(surface.material, this);
        if (type == ModType::kWaterMesh)
            object->AddWaterMesh(item);
        else if (type == ModType::kCluster)
            object->SetClusterMesh(item);
        else
            object->AddStaticMesh(item);
        // The cost adds up images, mesh indices and line points; decals and skinned meshes add
        // nothing to it.
        addCost(cost, item.mesh.GetCIndicesNum());
    }
    for (const ZKSmartUnigine::SZKUNDynamicInfo& line : prepared.lines) {
        draw->LoadMat(line.material, this);
        object->AddDynamicMesh(line);
        addCost(cost, std::int64_t(line.positions.size()));
    }
    for (const ZKSmartUnigine::SZKUNDecalInfo& decal : prepared.decals) {
        draw->LoadMat(decal.material, this);
        object->AddDecalMesh(decal);
    }
    for (const ZKSmartUnigine::SZKUNMeshInfo& item : prepared.skinned) {
        for (const SZKUNSurfaceInfo& surface : item.surfaces)
            draw->LoadMat(surface.material, this);
        object->AddSkinnedMesh(item);
    }
    if (prepared.engineNode != 0)
        object->AttachNode(prepared.engineNode);
    ApplyAfterBuild(object);
    return true;
}

// Brings the newly built object to the current state of its components, since changes made while
// it was not in the scene were not pushed to it. Tiles skip the pass over components.
void CZKDBAss::ApplyAfterBuild(ZKSmartUnigine::IZKUNSceneObject* object)
{
    ClusterPlacements* cluster = m_cluster;
    if (cluster) {
        object->SetSelectable(cluster->IsSelectable());
        object->SetClusterRelIncludes(scenePlacements());
    } else {
        object->SetTransform(sceneTransf());
    }
    ProjMgrInternal* mgr = ProjMgrOf(m_proj);
    if (!m_mod->IsTileMod() && mgr) {
        const bool patches = DrawsAsPatches();
        ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager();
        for (const SZKFTGuid& guid : m_mod->GetCompGuidSet()) {
            // Asked before GetComp, so that a component marked as removed gets no state pushed to
            // the scene.
            if (mgr->IsCompRemoved(guid))
                continue;
            auto* comp = static_cast<CZKDBComp*>(mgr->GetComp(guid));
            if (!comp)
                continue;
            ApplyCompVisible(comp);
            ApplyCompSelection(comp);
            // A cluster's components get no flags or colours here; its selectability was set for
            // the object as a whole above.
            if (cluster)
                continue;
            ApplyCompDisplayFlag(comp);
            ApplyCompColor(comp);
            // A component without a patch transform of its own stays where the batch drew it, so
            // nothing is sent for it.
            if (patches && scene && comp->HasPatchTransf())
                scene->SetPatchTransforms({guid}, {PatchTransfOf(comp->GetTransf())});
        }
    }
    // Comes last, so that the object's own follow-up finds transform and component state in place;
    // it also runs for tiles.
    if (auto* followUp = dynamic_cast<BuildFollowUp*>(m_mod.get()))
        followUp->OnBuilt();
}

}  // namespace ZKSmartDB
