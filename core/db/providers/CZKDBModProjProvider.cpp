/*
 * Shows a related project inside the owner project in one of two ways, chosen in OnAddInScene by
 * the decal flag. Normal mode places the related project, starts its providers and queues its
 * other assemblies for rebuild. Decal mode builds it once at a default transform, renders it tile
 * by tile and keeps one region assembly per tile, which is then moved to the placement. OnCamera
 * and IsLoading reach the started providers through a set guarded by a mutex, and that set has to
 * be emptied before the related project's objects are cleared or closed.
 */
#include "core/db/providers/CZKDBModProjProvider.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBModRegion.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// Only shownProviders is guarded by shownMutex; the settings, the owner pointer and the decal list
// are used without a lock.
struct SZKDBProjProviderData
{
    bool decalMode = false;
    int decalZOrder = 0;
    ProjInternal* owner = nullptr;
    ZKSmartFormat::SZKFTGuid relProjId;
    // Providers of the related project started by normal mode; not owned.
    // The update manager's provider thread passes them the camera.
    std::set<CZKDBAss*> shownProviders;
    // Held by OnCamera for a whole pass, so whoever takes it to empty the set first waits for a
    // running pass to end.
    std::mutex shownMutex;
    // One per decal tile, each owning a region; owned.
    std::vector<CZKDBAss*> decals;
};

namespace {

// Once this returns no camera pass reaches them, so the related project may close.
void forgetShownProviders(SZKDBProjProviderData& rel)
{
    std::lock_guard<std::mutex> lock(rel.shownMutex);
    rel.shownProviders.clear();
}

}  // namespace

CZKDBModProjProvider::CZKDBModProjProvider(ProjInternal* owner) : m_rel(std::make_unique<SZKDBProjProviderData>())
{
    m_rel->owner = owner;
}

CZKDBModProjProvider::~CZKDBModProjProvider()
{
    OnRemoveInScene();
    // Runs even where OnRemoveInScene returned early for want of an assembly, because the decals
    // are owned here and would otherwise leak.
    RemoveDecalAss();
}

std::wstring CZKDBModProjProvider::GetType() const
{
    return ModType::kProjProvider;
}

pplx::task<std::wstring> CZKDBModProjProvider::GetShowInfo(std::shared_ptr<SZKDBShowInfo> /*info*/)
{
    return pplx::task_from_result(std::wstring());
}

bool CZKDBModProjProvider::LoadForwardInfo(const Json& /*root*/, const Json& properties)
{
    m_rel->relProjId.SetText(properties[L"relProjId"].AsStr());
    m_rel->decalMode = properties[L"bDecalMode"].AsBool();
    m_rel->decalZOrder = properties[L"decalZOrder"].AsInt();
    return true;
}

bool CZKDBModProjProvider::SaveForwardInfo(Json& /*root*/, Json& properties) const
{
    properties[L"relProjId"] = m_rel->relProjId.GetText();
    properties[L"bDecalMode"] = m_rel->decalMode;
    properties[L"decalZOrder"] = m_rel->decalZOrder;
    return true;
}

// Only stores the id and reports the change; the project itself is opened when GetRelProj is next
// called.
void CZKDBModProjProvider::SetRelProjGuid(const SZKFTGuid& guid)
{
    m_rel->relProjId = guid;
    NotifyModChanged();
}

ZKSmartFormat::SZKFTGuid CZKDBModProjProvider::GetRelProjGuid() const
{
    return m_rel->relProjId;
}

void CZKDBModProjProvider::SetDecalZOrder(int order)
{
    m_rel->decalZOrder = order;
}

int CZKDBModProjProvider::GetDecalZOrder() const
{
    return m_rel->decalZOrder;
}

bool CZKDBModProjProvider::GetDecalMode() const
{
    return m_rel->decalMode;
}

ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKDBModProjProvider::placement() const
{
    return GetTransf() * (m_rel->owner ? m_rel->owner->GetTransf() : CZKIMTransf());
}

// Opens the project by id on each call instead of keeping a pointer, so callers ask again after
// the project's objects were cleared. Null when there is no project manager or the owner has no
// resource manager.
IZKDBProj* CZKDBModProjProvider::GetRelProj()
{
    ProjMgrInternal* mgr = ProjMgrOf(m_rel->owner);
    IZKDBResMgr* res = m_rel->owner ? m_rel->owner->GetResMgr() : nullptr;
    if (!mgr || !res)
        return nullptr;
    return mgr->OpenProj(m_rel->relProjId, res->GetRootDir());
}

// Appends the related project's own assemblies first, then those of each attached BIM project that
// loads. The list is not emptied here, and nothing is added when the related project cannot be
// opened.
void CZKDBModProjProvider::GetAllRelProjAss(std::vector<CZKDBAss*>& asses)
{
    ProjMgrInternal* mgr = ProjMgrOf(m_rel->owner);
    IZKDBProj* rel = GetRelProj();
    if (!mgr || !rel)
        return;
    mgr->GetProjAssList(rel, asses);
    IZKDBBimMgr* bim = rel->GetBimMgr();
    if (!bim)
        return;
    std::vector<SZKFTGuid> attached;
    bim->GetBimProjGuidAry(attached);
    for (const SZKFTGuid& guid : attached)
        if (IZKDBProj* project = bim->LoadBimProj(guid))
            mgr->GetProjAssList(project, asses);
}

// Only attached BIM projects that load and report a resource box count; with none of them the box
// stays as it was passed in.
void CZKDBModProjProvider::GetRelProjBox(CZKIMBoundingBox& box)
{
    IZKDBProj* rel = GetRelProj();
    IZKDBBimMgr* bim = rel ? rel->GetBimMgr() : nullptr;
    if (!bim)
        return;
    std::vector<SZKFTGuid> attached;
    bim->GetBimProjGuidAry(attached);
    for (const SZKFTGuid& guid : attached) {
        IZKDBProj* project = bim->LoadBimProj(guid);
        CZKIMBoundingBox resBox;
        if (project && project->GetBimResBox(resBox))
            box.AddBox(resBox);
    }
}

// The decals are assemblies of the owner project, so in decal mode their scene objects are moved
// one by one as well as the related project.
void CZKDBModProjProvider::SetRelProjTransform(const CZKIMTransf& transf)
{
    if (m_rel->decalMode) {
        ZKSmartUnigine::IZKUNContext* context = GetContext();
        ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
        for (CZKDBAss* decal : m_rel->decals) {
            ZKSmartUnigine::IZKUNSceneObject* object =
                scene && decal->GetMod() ? scene->GetSceneObject(decal->GetMod()->GetGuid(), false) : nullptr;
            if (object)
                object->SetTransform(transf);
        }
    }
    if (IZKDBProj* rel = GetRelProj())
        rel->SetTransf(transf);
}

void CZKDBModProjProvider::OnAddInScene()
{
    if (m_rel->decalMode) {
        CreateDecalAss(true);
        // Comes after the decals are made, since they are laid out in the related project's own
        // coordinates and only this step moves them into place.
        SetRelProjTransform(placement());
        return;
    }
    SetRelProjTransform(placement());
    UpdateMgrInternal* update = UpdateMgrOf(m_rel->owner);
    std::vector<CZKDBAss*> asses;
    GetAllRelProjAss(asses);
    for (CZKDBAss* ass : asses) {
        if (ass->GetMod() && ModType::IsProviderType(ass->GetMod()->GetType())) {
            // Started before the lock is taken: a slow start does not hold up a camera pass, and
            // the provider gets its first camera only once it is started.
            ass->GetMod()->OnAddInScene();
            std::lock_guard<std::mutex> lock(m_rel->shownMutex);
            m_rel->shownProviders.insert(ass);
        } else if (update) {
            update->QueueRebuild(ass);
        }
    }
}

void CZKDBModProjProvider::OnRemoveInScene()
{
    CZKDBAss* ass = GetAss();
    if (!ass)
        return;
    ProjMgrInternal* mgr = ProjMgrOf(m_rel->owner);
    UpdateMgrInternal* update = UpdateMgrOf(m_rel->owner);
    if (update)
        update->RemoveProviderAss(ass);
    // Forgotten before the related project closes and frees them.
    forgetShownProviders(*m_rel);
    if (update)
        mgr->CloseProj(m_rel->relProjId);
}

void CZKDBModProjProvider::OnCamera(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum,
                                    double viewWidth, double viewHeight)
{
    // The mutex is not recursive and stays locked during the calls, so a provider must not call
    // back into this object's IsLoading or removal from its OnCamera.
    std::lock_guard<std::mutex> lock(m_rel->shownMutex);
    for (CZKDBAss* ass : m_rel->shownProviders)
        if (ass->GetMod())
            ass->GetMod()->OnCamera(camera, frustum, viewWidth, viewHeight);
}

bool CZKDBModProjProvider::IsLoading() const
{
    std::lock_guard<std::mutex> lock(m_rel->shownMutex);
    return std::any_of(m_rel->shownProviders.begin(), m_rel->shownProviders.end(),
                       [](CZKDBAss* ass) { return ass->GetMod() && ass->GetMod()->IsLoading(); });
}

void CZKDBModProjProvider::SetDecalMode(bool on)
{
    if (m_rel->decalMode == on)
        return;
    // Set before the rebuild because SetRelProjTransform and OnAddInScene both branch on it.
    m_rel->decalMode = on;
    if (on) {
        // The decals clear the related project's objects, the providers among them.
        forgetShownProviders(*m_rel);
        CreateDecalAss(false);
        SetRelProjTransform(placement());
    } else {
        RemoveDecalAss();
        OnAddInScene();
    }
    NotifyModChanged();
}

void CZKDBModProjProvider::DivideDecalBox(const CZKIMBoundingBox& box, std::vector<CZKIMBoundingBox>& tiles)
{
    if (box.IsEmpty())
        return;
    const CZKIMPosition low = box.LowPt();
    const CZKIMPosition high = box.HighPt();
    const double dx = high.GetX() - low.GetX();
    const double dy = high.GetY() - low.GetY();
    // Negated comparisons also refuse an extent that is not a number, which a plain test for zero
    // or less would let through.
    if (!(dx > 0.0) || !(dy > 0.0))
        return;
    // A box of 1200 by 800 becomes four quadrants of 600 by 400, each spanned by the middle point
    // and one corner.
    if (dx < kDecalTileSize && dy < kDecalTileSize) {
        const CZKIMPosition middle = box.MiddlePt();
        for (const CZKIMPosition& corner : {low, CZKIMPosition(high.GetX(), low.GetY(), low.GetZ()), high,
                                            CZKIMPosition(low.GetX(), high.GetY(), low.GetZ())}) {
            CZKIMBoundingBox quadrant;
            quadrant.AddPosition(middle);
            quadrant.AddPosition(corner);
            tiles.push_back(quadrant);
        }
        return;
    }
    double side = kDecalTileSize;
    // The side doubles until the tile count fits. 10000 by 6000 needs 5 * 3 = 15 tiles at 2000 and
    // stays so; 12000 by 6000 would need 6 * 3 = 18, so the side becomes 4000 and 3 * 2 = 6 tiles
    // are made.
    auto count = [&](double extent) { return std::size_t(std::ceil(extent / side)); };
    while (count(dx) * count(dy) > kMaxDecalTiles)
        side *= 2.0;
    const std::size_t nx = count(dx);
    const std::size_t ny = count(dy);
    // The extent is shared out evenly, so no tile sticks out of the box: 5000 gives three columns
    // of about 1667, not two of 2000 and one of 1000.
    const double sx = dx / double(nx);
    const double sy = dy / double(ny);
    for (std::size_t i = 0; i < nx; ++i)
        for (std::size_t j = 0; j < ny; ++j)
            tiles.emplace_back(CZKIMPosition(low.GetX() + double(i) * sx, low.GetY() + double(j) * sy, low.GetZ()),
                               CZKIMPosition(low.GetX() + double(i + 1) * sx, low.GetY() + double(j + 1) * sy,
                                             low.GetZ()));
}

// Clears the related project, builds it at a default transform, renders each tile and wraps the
// picture in a region of the owner project, then clears it again. The caller must apply the
// placement afterwards.
void CZKDBModProjProvider::CreateDecalAss(bool renderFirst)
{
    ProjMgrInternal* mgr = ProjMgrOf(m_rel->owner);
    if (!mgr)
        return;
    mgr->ClearProjObj(m_rel->relProjId);
    IZKDBProj* rel = GetRelProj();
    if (!rel)
        return;
    const CZKIMTransf saved = rel->GetTransf();
    // Boxes, pictures and decal rectangles must share one coordinate system, so the placement is
    // taken off while they are made and put back at the end.
    rel->SetTransf(CZKIMTransf());
    std::vector<CZKDBAss*> asses;
    GetAllRelProjAss(asses);
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    CZKIMBoundingBox box;
    GetRelProjBox(box);
    std::vector<CZKIMBoundingBox> tiles;
    DivideDecalBox(box, tiles);
    if (!asses.empty() && scene && !tiles.empty()) {
        std::vector<pplx::task<std::wstring>> preparing;
        // All preparations are started before the first wait, so they can run side by side.
        for (CZKDBAss* ass : asses)
            preparing.push_back(ass->PrepareShowInfo());
        for (pplx::task<std::wstring>& task : preparing) {
            try {
                task.wait();
            } catch (const std::exception&) {
                // A failed preparation leaves its assembly out of the picture.
            }
        }
        std::vector<ZKSmartUnigine::CZKUNGraph> graphs;
        for (CZKDBAss* ass : asses) {
            std::uint32_t cost = 0;
            ass->BuildDraw(cost);
            if (ZKSmartUnigine::IZKUNSceneObject* object = scene->GetSceneObject(ass->GetMod()->GetGuid(), false))
                graphs.push_back(object->GetGraph());
        }
        ZKSmartUnigine::CZKUNImage whole(L"");
        scene->RenderPreview(graphs, box, kDecalImageSize, kDecalImageSize, whole, renderFirst);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            ZKSmartUnigine::CZKUNImage image(L"");
            scene->RenderPreview(graphs, tiles[i], kDecalImageSize, kDecalImageSize, image, renderFirst);
            CZKIMPosition low = tiles[i].LowPt();
            CZKIMPosition high = tiles[i].HighPt();
            // Quadrant tiles can have height; bringing the top down to the lowest height keeps the
            // four corners level.
            high.SetZ(low.GetZ());
            auto region = std::make_unique<CZKDBModRegion>();
            // The corners run from upper left over lower left and lower right to upper right.
            region->SetWorldRectangle(CZKIMPosition(low.GetX(), high.GetY(), low.GetZ()), low,
                                      CZKIMPosition(high.GetX(), low.GetY(), low.GetZ()), high);
            region->SetAlbedoImage(image);
            region->SetAlbedoImageIndentifer(CZKTLStrTool::GetNewWGuid());
            region->SetZOrder(m_rel->decalZOrder);
            SZKFTGuid decalGuid;
            decalGuid.SetText(L"decal-" + std::to_wstring(i));
            region->SetCompGuidSet({decalGuid});
            auto* decal = new CZKDBAss(m_rel->owner);
            decal->SetMod(std::move(region));
            try {
                decal->PrepareShowInfo().wait();
            } catch (const std::exception&) {
                // Built without show data: nothing appears for the tile.
            }
            std::uint32_t cost = 0;
            decal->BuildDraw(cost);
            m_rel->decals.push_back(decal);
        }
    }
    // The regions hold their own pictures by now, so the built objects can go. The project is
    // fetched again before its saved transform is restored.
    mgr->ClearProjObj(m_rel->relProjId);
    if (IZKDBProj* reopened = GetRelProj())
        reopened->SetTransf(saved);
}

void CZKDBModProjProvider::RemoveDecalAss()
{
    // With an assembly and an update manager the decals are handed over for deletion; otherwise
    // they are deleted here at once. Either way the list is emptied, so no decal is released
    // twice.
    UpdateMgrInternal* update = GetAss() ? UpdateMgrOf(m_rel->owner) : nullptr;
    for (CZKDBAss* decal : m_rel->decals) {
        if (update)
            update->QueueDelete(decal);
        else
            delete decal;
    }
    m_rel->decals.clear();
}

}  // namespace ZKSmartDB
