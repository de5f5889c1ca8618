// The assembly's object, border box, rebuild requests, removal, placement
// and the pushes of component state.
#include "core/db/model/CZKDBAss.h"

#include <chrono>
#include <future>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/model/ModFactory.h"
#include "core/db/model/ModKindParts.h"
#include "core/db/model/detail/OneElementList.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartDB {

namespace {

using ZKSmartPyramid::SZKTLBorderInfo;
using ZKSmartPyramid::SZKTLRelInclude;
using ZKSmartZkg::SZKLGZkgClr;

// Adds the prism moved by the transform; false when it keeps no footprint.
bool addMovedBorder(SZKTLBorderInfo border, const ZKIM::GeometryPrimitiveResource::CZKIMTransf& transf,
                    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box)
{
    // The border came in by value, so moving it leaves the caller's copy as it was, and a cluster
    // can move the same border once per placement.
    if (!transf.identity())
        CZKTLGeoTool::TransfBorderInfo(transf, border);
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox moved;
    if (!border.GetBox(moved))
        return false;
    box.AddBox(moved);
    return true;
}

// A preparation may wait for a download that hangs until the HTTP client's
// time-out; a deletion waits this long for it before ending the requests.
constexpr std::chrono::seconds kPreparationGrace(2);

// The continuation takes the task rather than its value, so it also runs when the task failed. The
// promise is shared because the continuation may run long after this function gave up waiting and
// returned false.
bool endsWithin(const pplx::task<std::wstring>& task, std::chrono::milliseconds limit)
{
    if (task.is_done())
        return true;
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> future = ended->get_future();
    task.then([ended](const pplx::task<std::wstring>&) { ended->set_value(); });
    return future.wait_for(limit) == std::future_status::ready;
}

}  // namespace

CZKDBAss::CZKDBAss(ProjInternal* proj) : m_proj(proj) {}

// Waiting for the last preparation is enough, since a new one starts after the one before it has
// ended. The task is copied under the lock and waited for outside it. A preparation still running
// after the grace period has its requests cancelled, so that the wait that follows can end.
CZKDBAss::~CZKDBAss()
{
    // A running preparation's continuation writes into this object.
    pplx::task<std::wstring> last;
    {
        std::lock_guard<std::mutex> lock(m_prepareMutex);
        last = m_lastPrepare;
    }
    // The requests of the project manager end with it, those of other objects
    // too: they fail as on a lost connection rather than keep this thread.
    if (!endsWithin(last, kPreparationGrace))
        if (ProjMgrInternal* mgr = ProjMgrOf(m_proj))
            if (CZKDBNetAccess* net = mgr->GetNetAccess())
                net->CancelRequests();
    // wait() throws the failure of a failed task again, and an exception leaving a destructor
    // would end the program.
    try {
        last.wait();
    } catch (...) {
        // Its failure concerns no one any more.
    }
    // The scene finds its object by the GUID of m_mod, so the removal must come before the reset.
    if (m_mod) {
        RemoveFromScene();
        m_mod.reset();
    }
}

void CZKDBAss::SetMod(std::unique_ptr<CZKDBMod> mod)
{
    adopt(std::move(mod));
    if (m_mod)
        m_mod->SetAss(this);
}

// All that was derived from the former object is reset first, so a null object leaves no old kind
// or cluster pointer behind. m_cluster points into m_mod and owns nothing; it stays null for a
// cluster-type object that does not implement ClusterPlacements, which is why m_clusterType is
// kept beside it.
void CZKDBAss::adopt(std::unique_ptr<CZKDBMod> mod)
{
    m_mod = std::move(mod);
    m_kind = SZKDBModKind();
    m_clusterType = false;
    m_cluster = nullptr;
    if (!m_mod)
        return;
    const std::wstring type = m_mod->GetType();
    ModFactory::Find(type, m_kind);
    m_clusterType = type == ModType::kCluster;
    if (m_clusterType)
        m_cluster = dynamic_cast<ClusterPlacements*>(m_mod.get());
}

// The former object is replaced before the new row is read, so a failed load does not bring it
// back. A later success does not clear the error text; read it only after a false result.
bool CZKDBAss::LoadInfo(const Json& row)
{
    const std::wstring type = row[L"type"].AsStr();
    adopt(CreateMod(type));
    if (!m_mod) {
        m_lastError = L"no scene-object kind \"" + type + L"\" is built from stored rows";
        return false;
    }
    if (m_mod->LoadInfo(row))
        return true;
    m_lastError = L"the \"" + type + L"\" row " + row[L"id"].AsStr() + L" could not be read";
    return false;
}

std::unique_ptr<CZKDBMod> CZKDBAss::CreateMod(const std::wstring& type)
{
    std::unique_ptr<CZKDBMod> mod = ModFactory::Create(type, m_proj);
    // Set before the object is handed out, so that it already knows its assembly while LoadInfo
    // reads its row.
    if (mod)
        mod->SetAss(this);
    return mod;
}

// An object that is no cluster has its border moved by the project transform alone. A cluster's
// border is added once per placement: three placements widen the box by three moved copies.
// Visibility is not asked here, unlike in scenePlacements, so hidden components count too. A
// cluster without placements has no box.
bool CZKDBAss::GetBorderBox(CZKIMBoundingBox& box) const
{
    SZKTLBorderInfo border;
    // The height counts as stored: a border of points and height -1 (a
    // region's) still gives a box, so that the camera brings it into the scene.
    if (!m_mod || !m_mod->GetBorderInfo(border))
        return false;
    const ClusterPlacements* cluster = m_cluster;
    if (!cluster)
        return addMovedBorder(border, projTransf(), box);
    std::vector<SZKTLRelInclude> placements;
    cluster->GetPlacements(placements);
    if (placements.empty())
        return false;
    for (const SZKTLRelInclude& placement : placements)
        addMovedBorder(border, placement.transf * projTransf(), box);
    return true;
}

// Only queues the work; true means that there was an update manager to take it, not that the
// rebuild is done.
bool CZKDBAss::RequestRebuild()
{
    UpdateMgrInternal* update = UpdateMgrOf(m_proj);
    if (!update)
        return false;
    update->QueueRebuild(this);
    return true;
}

bool CZKDBAss::RemoveFromScene()
{
    ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager();
    if (!scene || !m_mod)
        return false;
    scene->RemoveSceneObject(m_mod->GetGuid(), !m_mod->IsTileMod());
    return true;
}

// Pushes the stored transforms to an engine object that already exists. One not built yet is left
// alone, as ApplyAfterBuild sets its transform later. A kind with its own refresh function takes
// over completely, so the border update at the end is then not reached from here.
void CZKDBAss::RefreshTransf()
{
    if (!m_mod)
        return;
    if (m_kind.refreshTransf) {
        m_kind.refreshTransf(*this);
        return;
    }
    ZKSmartUnigine::IZKUNSceneObject* object = GetSceneObject(false);
    if (!object)
        return;
    if (m_cluster)
        object->SetClusterRelIncludes(scenePlacements());
    else
        object->SetTransform(sceneTransf());
    if (UpdateMgrInternal* update = UpdateMgrOf(m_proj))
        update->UpdateAssBorder(this);
}

// The new transform goes to one of four places: a patch of a batched object, the object itself for
// kinds moved by their component, one placement of a cluster, or the object that draws a single
// component. For a patch the object's own transform stays as it is, since other components share
// it.
void CZKDBAss::ApplyCompTransf(CZKDBComp* comp, const CZKIMTransf& worldTransf)
{
    if (!m_mod || !comp)
        return;
    if (DrawsAsPatches()) {
        if (ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager())
            scene->SetPatchTransforms(detail::OneElementList(comp->GetGuid()),
                                      detail::OneElementList(PatchTransfOf(worldTransf)));
        return;
    }
    // Takes the project transform back out, so that sceneTransf gives worldTransf again when it
    // multiplies it in. With plain shifts, a project at 100 and a component at 130 store 30.
    const CZKIMTransf inProject = worldTransf * projTransf().inverse();
    if (m_kind.movedByComp) {
        m_mod->SetTransf(inProject);
        if (m_kind.refreshTransf)
            m_kind.refreshTransf(*this);
        return;
    }
    if (m_cluster) {
        m_cluster->SetGuidTransf(comp->GetGuid(), inProject);
        if (ZKSmartUnigine::IZKUNSceneObject* object = GetSceneObject(false)) {
            // The engine gets the whole list of placements again, not just the moved one, and the
            // GUID set with it.
            object->SetClusterRelIncludes(scenePlacements());
            object->SetGuidSet(m_mod->GetCompGuidSet());
        }
        return;
    }
    m_mod->SetTransf(inProject);
    if (ZKSmartUnigine::IZKUNSceneObject* object = GetSceneObject(false))
        object->SetTransform(sceneTransf());
}

// The patch transform solves patch * (mod * proj) = world. With plain shifts of 10 for the object
// and 100 for the project, a component at 115 gets a patch shift of 5. The inverse is kept while
// both transforms compare equal, so moving many components of one object inverts once. It needs an
// object: callers ask DrawsAsPatches first.
ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKDBAss::PatchTransfOf(const CZKIMTransf& worldTransf) const
{
    const CZKIMTransf mod = m_mod->GetTransf();
    const CZKIMTransf proj = projTransf();
    SceneInverse& kept = m_sceneInverse;
    if (!kept.made || !(kept.mod == mod) || !(kept.proj == proj)) {
        kept.mod = mod;
        kept.proj = proj;
        kept.inverse = (mod * proj).inverse();
        kept.made = true;
        // The last patch transform was made with the old inverse, so it must go with it even if
        // the same world transform is asked for next.
        kept.hasLast = false;
    }
    if (!kept.hasLast || !(kept.lastWorld == worldTransf)) {
        kept.lastWorld = worldTransf;
        kept.lastPatch = worldTransf * kept.inverse;
        kept.hasLast = true;
    }
    return kept.lastPatch;
}

bool CZKDBAss::DrawsAsPatches() const
{
    return m_mod && !m_cluster && !m_kind.movedByComp && !drawsOneComp();
}

void CZKDBAss::ApplyCompVisible(CZKDBComp* comp)
{
    if (!m_mod || !comp)
        return;
    if (m_cluster) {
        if (ZKSmartUnigine::IZKUNSceneObject* object = GetSceneObject(false)) {
            // A hidden component is not switched off in a cluster; its placement is missing from
            // the list sent here, and showing it again sends the list with it.
            object->SetClusterRelIncludes(scenePlacements());
            object->SetGuidSet(m_mod->GetCompGuidSet());
        }
        return;
    }
    if (drawsOneComp()) {
        if (ZKSmartUnigine::IZKUNSceneObject* object = GetSceneObject(false))
            object->SetVisible(comp->IsVisible());
        return;
    }
    if (ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager())
        scene->SetPatchVisible(detail::OneElementList(comp->GetGuid()),
                               detail::OneElementList(comp->IsVisible()));
}

// For an object with one component this sets both the object's selectability and the patch flag;
// the first step does not return as it does in ApplyCompVisible. If that object is not in the
// scene, neither is set.
void CZKDBAss::ApplyCompDisplayFlag(CZKDBComp* comp)
{
    if (!m_mod || !comp)
        return;
    if (drawsOneComp()) {
        ZKSmartUnigine::IZKUNSceneObject* object = GetSceneObject(false);
        if (!object)
            return;
        object->SetSelectable(comp->GetDisplayFlag());
    }
    if (ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager())
        scene->SetPatchFlag(detail::OneElementList(comp->GetGuid()),
                            detail::OneElementList(comp->GetDisplayFlag()));
}

// Clusters and objects with one component are coloured through a material for the whole object,
// the others through a patch colour for the component. The test uses m_clusterType, so a
// cluster-type object without placements also takes the material way.
void CZKDBAss::ApplyCompColor(CZKDBComp* comp)
{
    if (!m_mod || !comp)
        return;
    SZKLGZkgClr color(0, 0, 0, 255);
    const bool hasColor = comp->GetColor(color);
    if (!drawsOneComp() && !m_clusterType) {
        // A cleared colour becomes the all-zero colour, which the patch reads as none.
        if (ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager())
            scene->SetPatchColors(detail::OneElementList(comp->GetGuid()),
                                  detail::OneElementList(hasColor ? color : SZKLGZkgClr(0, 0, 0, 0)));
        return;
    }
    ZKSmartUnigine::IZKUNSceneObject* object = GetSceneObject(false);
    if (!object)
        return;
    if (!hasColor) {
        object->SetMaterialGuid(SZKFTGuid());
        return;
    }
    IZKDBDrawMgr* draw = drawMgr();
    if (!draw)
        return;
    // The colour becomes a material description whose GUID the draw manager supplies. Any alpha
    // below 255 counts as transparent. The material is set once it has loaded, so a failed load
    // leaves the object with the material it had.
    ZKSmartPyramid::SZKTLMat description;
    description.albedoColor = color;
    description.comTransparent = color.a < 255;
    const SZKFTGuid material = draw->GetMatGuid(description);
    if (draw->LoadMat(material, this))
        object->SetMaterialGuid(material);
}

void CZKDBAss::ApplyCompSelection(CZKDBComp* comp)
{
    ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager();
    if (!scene || !comp || !GetSceneObject(false))
        return;
    if (comp->IsSelected())
        scene->Select({comp->GetGuid()});
    else
        scene->Deselect({comp->GetGuid()});
}

ZKSmartUnigine::IZKUNSceneManager* CZKDBAss::GetSceneManager() const
{
    IZKDBDrawMgr* draw = drawMgr();
    ZKSmartUnigine::IZKUNContext* context = draw ? draw->GetContext() : nullptr;
    return context ? context->GetSceneManager() : nullptr;
}

// With create set, the object also receives its component GUIDs and animation setting, as
// BuildDraw needs. The methods that push state pass false, so a change of state does not put an
// empty object into the scene.
ZKSmartUnigine::IZKUNSceneObject* CZKDBAss::GetSceneObject(bool create) const
{
    ZKSmartUnigine::IZKUNSceneManager* scene = GetSceneManager();
    if (!scene || !m_mod)
        return nullptr;
    ZKSmartUnigine::IZKUNSceneObject* object = scene->GetSceneObject(m_mod->GetGuid(), create);
    if (object && create) {
        object->SetGuidSet(m_mod->GetCompGuidSet());
        object->SetVirAnimation(m_mod->GetUNVirAnimation());
    }
    return object;
}

// Works on copies, so the project transform is not multiplied into the cluster's own placements. A
// placement whose component is not found counts as visible: of five placements, one hidden and one
// without a component, four are returned.
std::vector<SZKTLRelInclude> CZKDBAss::scenePlacements() const
{
    std::vector<SZKTLRelInclude> placements;
    if (!m_cluster)
        return placements;
    m_cluster->GetPlacements(placements);
    ProjMgrInternal* mgr = ProjMgrOf(m_proj);
    std::vector<SZKTLRelInclude> shown;
    shown.reserve(placements.size());
    for (SZKTLRelInclude& placement : placements) {
        IZKDBComp* comp = mgr ? mgr->GetComp(placement.guid) : nullptr;
        if (comp && !comp->IsVisible())
            continue;
        placement.transf = placement.transf * projTransf();
        shown.push_back(placement);
    }
    return shown;
}

IZKDBDrawMgr* CZKDBAss::drawMgr() const
{
    ProjMgrInternal* mgr = ProjMgrOf(m_proj);
    return mgr ? mgr->GetDrawMgr() : nullptr;
}

// Exactly one; an object with no component GUIDs is not counted here and so takes the patch way.
bool CZKDBAss::drawsOneComp() const
{
    return m_mod && m_mod->GetCompGuidSet().size() == 1;
}

// The object's transform applies first, then the project's; swapping them would turn or scale the
// object about the wrong origin. m_mod must be set.
ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKDBAss::sceneTransf() const
{
    return m_mod->GetTransf() * projTransf();
}

ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKDBAss::projTransf() const
{
    return m_proj ? m_proj->GetTransf() : CZKIMTransf();
}

}  // namespace ZKSmartDB
