// Component properties, transforms, boxes and the pushes of its display
// state to the engine.
#include "core/db/model/CZKDBComp.h"

#include <algorithm>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/ModKindParts.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using ZKSmartPyramid::SZKTLBorderInfo;
using ZKSmartPyramid::SZKTLVectorInfo;
using ZKSmartZkg::SZKLGZkgClr;

// Holds a component's properties and geometry in memory and carries its moves, colour and
// visibility to the engine. A typical property setter stores the value and then calls
// NotifyCompChanged, so that the project manager marks the component. Colour, visibility and
// display flag are not reported: the setter stores the state first and then pushes it to the
// component's assemblies or, when it has no assembly GUIDs, to a scene patch under its own GUID.
// Vector data is kept in the project's frame and the border in the component's own; GetVectorInfo
// and GetBorderInfo bring copies into the scene.
constexpr const wchar_t* kDummyParentKey = L"Param_DummyParent";

// A footprint needs three points to enclose an area, while a height of 0 is accepted: three points
// with height 0 pass, two points with height 3 do not.
bool hasBorder(const SZKTLBorderInfo& border)
{
    return border.border.size() >= 3 && border.height >= 0.0;
}

// Registers the GUID as a patch instance, so that its per-instance values land.
void ensurePatchId(ZKSmartUnigine::IZKUNSceneManager* scene, const ZKSmartFormat::SZKFTGuid& guid)
{
    // The call needs somewhere to put the ids; the patch is addressed by GUID afterwards, so they
    // are dropped.
    std::vector<std::int32_t> ids;
    scene->AddPatchIds({guid}, ids);
}

}  // namespace

CZKDBComp::CZKDBComp(ProjInternal* proj) : m_proj(proj)
{
    m_guid.SetText(CZKTLStrTool::GetNewWGuid());
}

CZKDBComp::CZKDBComp(ProjInternal* proj, RowToRead) : m_proj(proj) {}

// Written out by hand because the std::future member cannot be copied, so a new property must be
// added here or copies lose it. The copy keeps the same GUID; the running fetch and the "no BIM
// row" answer stay behind, so a copy may ask the service again.
CZKDBComp::CZKDBComp(const CZKDBComp& other)
    : IZKDBComp(other),
      m_proj(other.m_proj),
      m_index(other.m_index),
      m_guid(other.m_guid),
      m_bimGuid(other.m_bimGuid),
      m_subProjGuid(other.m_subProjGuid),
      m_type(other.m_type),
      m_innerType(other.m_innerType),
      m_name(other.m_name),
      m_mainType(other.m_mainType),
      m_subType(other.m_subType),
      m_floor(other.m_floor),
      m_specialty(other.m_specialty),
      m_groupId(other.m_groupId),
      m_locationGuid(other.m_locationGuid),
      m_paramMap(other.m_paramMap),
      m_assGuidSet(other.m_assGuidSet),
      m_vectorInfo(other.m_vectorInfo),
      m_borderInfo(other.m_borderInfo),
      m_bimPropMap(other.m_bimPropMap),
      m_bimProjGuidAry(other.m_bimProjGuidAry),
      m_cimProperty(other.m_cimProperty),
      m_groupTransf(other.m_groupTransf),
      m_code(other.m_code),
      m_dir(other.m_dir),
      m_system(other.m_system),
      m_hasColor(other.m_hasColor),
      m_color(other.m_color),
      m_visible(other.m_visible),
      m_displayFlag(other.m_displayFlag),
      m_selected(other.m_selected),
      m_saveEnable(other.m_saveEnable),
      m_transf(other.m_transf),
      m_hasPatchTransf(other.m_hasPatchTransf),
      m_patchTransf(other.m_patchTransf)
{
}

// The valid() test comes first because waiting on a future without a task is undefined; that is
// its state before the first fetch and again once a result was taken.
CZKDBComp::~CZKDBComp()
{
    // A server fetch still running writes into the project's store.
    if (m_bimFetch.valid())
        m_bimFetch.wait();
}

// Reports even when the new value equals the old one. The member is written first, so that
// whatever the report triggers already sees the new value.
void CZKDBComp::setAndReport(std::wstring& member, const std::wstring& value)
{
    member = value;
    NotifyCompChanged();
}

void CZKDBComp::setAndReport(SZKFTGuid& member, const SZKFTGuid& value)
{
    member = value;
    NotifyCompChanged();
}

ZKSmartFormat::SZKFTGuid CZKDBComp::GetGuid() { return m_guid; }
// Unlike its neighbours, this setter does not report a change.
void CZKDBComp::SetIndex(int index) { m_index = index; }
int CZKDBComp::GetIndex() { return m_index; }
void CZKDBComp::SetBimGuid(const SZKFTGuid& guid) { setAndReport(m_bimGuid, guid); }
ZKSmartFormat::SZKFTGuid CZKDBComp::GetBimGuid() { return m_bimGuid; }
void CZKDBComp::SetSubProjGuid(const SZKFTGuid& guid) { setAndReport(m_subProjGuid, guid); }
ZKSmartFormat::SZKFTGuid CZKDBComp::GetSubProjGuid() { return m_subProjGuid; }
void CZKDBComp::SetType(const std::wstring& type) { setAndReport(m_type, type); }
std::wstring CZKDBComp::GetType() { return m_type; }
void CZKDBComp::SetInnerType(const std::wstring& type) { setAndReport(m_innerType, type); }
std::wstring CZKDBComp::GetInnerType() { return m_innerType; }
void CZKDBComp::SetName(const std::wstring& name) { setAndReport(m_name, name); }
std::wstring CZKDBComp::GetName() { return m_name; }
void CZKDBComp::SetMainType(const std::wstring& type) { setAndReport(m_mainType, type); }
std::wstring CZKDBComp::GetMainType() { return m_mainType; }
void CZKDBComp::SetSubType(const std::wstring& type) { setAndReport(m_subType, type); }
std::wstring CZKDBComp::GetSubType() { return m_subType; }
void CZKDBComp::SetFloor(const std::wstring& floor) { setAndReport(m_floor, floor); }
std::wstring CZKDBComp::GetFloor() { return m_floor; }
void CZKDBComp::SetSpecialty(const std::wstring& specialty) { setAndReport(m_specialty, specialty); }
std::wstring CZKDBComp::GetSpecialty() { return m_specialty; }
void CZKDBComp::SetLocationGuid(const SZKFTGuid& guid) { setAndReport(m_locationGuid, guid); }
ZKSmartFormat::SZKFTGuid CZKDBComp::GetLocationGuid() { return m_locationGuid; }
std::wstring CZKDBComp::GetDummyParent() { return GetParam(kDummyParentKey); }
// The dummy parent is an ordinary entry of the parameter map, so it is saved with the parameters
// and ClearParam removes it too.
void CZKDBComp::SetDummyParent(const std::wstring& parent) { SetParam(kDummyParentKey, parent); }
std::wstring CZKDBComp::GetGroupId() { return m_groupId; }
void CZKDBComp::SetGroupId(const std::wstring& groupId) { setAndReport(m_groupId, groupId); }
void CZKDBComp::GetBimProjGuidAry(std::vector<SZKFTGuid>& guids) { guids = m_bimProjGuidAry; }

void CZKDBComp::SetBimProjGuidAry(const std::vector<SZKFTGuid>& guids)
{
    m_bimProjGuidAry = guids;
    NotifyCompChanged();
}

void CZKDBComp::SetParam(const std::wstring& key, const std::wstring& value)
{
    if (key.empty())
        return;
    m_paramMap[key] = value;
    NotifyCompChanged();
}

// A missing key and a key with an empty value look the same to the caller.
std::wstring CZKDBComp::GetParam(const std::wstring& key)
{
    const auto found = m_paramMap.find(key);
    return found == m_paramMap.end() ? std::wstring() : found->second;
}

void CZKDBComp::RemoveParam(const std::wstring& key)
{
    if (m_paramMap.erase(key) != 0)
        NotifyCompChanged();
}

void CZKDBComp::ClearParam()
{
    if (m_paramMap.empty())
        return;
    m_paramMap.clear();
    NotifyCompChanged();
}

IZKDBProj* CZKDBComp::GetProj() { return m_proj; }

// Takes scene coordinates and keeps them in the project's frame through the inverse transform.
// GetVectorInfo applies the transform as it is at that moment, so the vector follows a project
// that moves later.
void CZKDBComp::SetVectorInfo(const SZKTLVectorInfo& info)
{
    m_vectorInfo = info;
    if (m_proj)
        CZKTLGeoTool::TransfVectorInfo(m_proj->GetTransf().inverse(), m_vectorInfo);
    NotifyCompChanged();
}

bool CZKDBComp::GetVectorInfo(SZKTLVectorInfo& info)
{
    if (!m_vectorInfo.IsValid())
        return false;
    info = m_vectorInfo;
    if (m_proj)
        CZKTLGeoTool::TransfVectorInfo(m_proj->GetTransf(), info);
    return true;
}

void CZKDBComp::SetBorderInfo(const SZKTLBorderInfo& border)
{
    m_borderInfo = border;
    NotifyCompChanged();
}

// Works on a copy, so the stored footprint stays in the component's frame however often it is
// read. On false the caller's border is left as it was.
bool CZKDBComp::GetBorderInfo(SZKTLBorderInfo& border)
{
    if (!hasBorder(m_borderInfo))
        return false;
    border = m_borderInfo;
    CZKTLGeoTool::TransfBorderInfo(GetTransf(), border);
    return true;
}

bool CZKDBComp::GetLocalBorderInfo(SZKTLBorderInfo& border)
{
    if (!hasBorder(m_borderInfo))
        return false;
    border = m_borderInfo;
    return true;
}

// Callers can edit the set through this reference without any report, which is why pushTargets
// compares the GUIDs themselves and not only the manager's epoch.
std::set<ZKSmartFormat::SZKFTGuid>& CZKDBComp::GetAssGuidSet() { return m_assGuidSet; }

void CZKDBComp::ClearAssGuidSet()
{
    m_assGuidSet.clear();
    NotifyCompChanged();
}

void CZKDBComp::SetCimProperty(const std::wstring& jsonText) { setAndReport(m_cimProperty, jsonText); }
std::wstring CZKDBComp::GetCimProperty() { return m_cimProperty; }

void CZKDBComp::SetGroupTransf(const CZKIMTransf& transf)
{
    m_groupTransf = transf;
    NotifyCompChanged();
}

ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKDBComp::GetGroupTransf() { return m_groupTransf; }
void CZKDBComp::SetCode(const std::wstring& code) { setAndReport(m_code, code); }
std::wstring CZKDBComp::GetCode() { return m_code; }
void CZKDBComp::SetDir(const std::wstring& dir) { setAndReport(m_dir, dir); }
std::wstring CZKDBComp::GetDir() { return m_dir; }
void CZKDBComp::SetSystem(const std::wstring& system) { setAndReport(m_system, system); }
std::wstring CZKDBComp::GetSystem() { return m_system; }
void CZKDBComp::SetSaveEnable(bool enable) { m_saveEnable = enable; }

// The assemblies get the move before m_transf changes, so during these calls GetTransf still gives
// the old place. The list is a reference into the push cache, not a copy.
void CZKDBComp::SetTransf(const CZKIMTransf& worldTransf)
{
    const std::vector<CZKDBAss*>& asses = pushTargets();
    for (CZKDBAss* ass : asses)
        ass->ApplyCompTransf(this, worldTransf);
    m_transf = worldTransf;
    // The first live assembly in GUID order alone decides whether the move is also kept as a patch
    // transform. Otherwise the old one is reset, so that SaveInfo does not write a stale move.
    m_hasPatchTransf = !asses.empty() && asses.front()->DrawsAsPatches();
    m_patchTransf = m_hasPatchTransf ? asses.front()->PatchTransfOf(worldTransf) : CZKIMTransf();
    NotifyCompChanged();
}

// An identity m_transf counts as not set. It is not part of the saved row, so after a load the
// place is worked out from the first live assembly, its object and the saved patch transform.
ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKDBComp::GetTransf()
{
    if (!m_transf.identity())
        return m_transf;
    const std::vector<CZKDBAss*> asses = liveAsses();
    if (asses.empty())
        return m_proj ? m_proj->GetTransf() : CZKIMTransf();
    CZKDBAss* ass = asses.front();
    // The project is taken from the assembly here, not from m_proj.
    const CZKIMTransf proj = ass->GetProj() ? ass->GetProj()->GetTransf() : CZKIMTransf();
    CZKDBMod* mod = ass->GetMod();
    if (!mod)
        return proj;
    if (auto* cluster = dynamic_cast<ClusterPlacements*>(mod)) {
        CZKIMTransf placement;
        cluster->GetGuidTransf(m_guid, placement);
        // The factor on the left acts first: the placement inside the cluster, then the project. A
        // cluster returns here, so m_patchTransf plays no part for it.
        return placement * proj;
    }
    const CZKIMTransf object = mod->GetTransf() * proj;
    // The patch transform is kept in the object's frame and so must stand to the left of the
    // object's transform.
    return m_hasPatchTransf ? m_patchTransf * object : object;
}

// GetBorderInfo has already applied the component's transform, so the box is in the scene.
bool CZKDBComp::GetBox(CZKIMBoundingBox& box)
{
    SZKTLBorderInfo border;
    return GetBorderInfo(border) && border.GetBox(box);
}

bool CZKDBComp::GetBorderBox(CZKIMBoundingBox& box)
{
    return GetBox(box);
}

bool CZKDBComp::GetCenterPt(CZKIMPosition& point)
{
    CZKIMBoundingBox box;
    if (!GetBox(box))
        return false;
    // The box is in the scene; the point goes into the project's own frame.
    point = box.MiddlePt();
    // With a project that is only shifted by 10 along x, a box centre at x = 12 comes back as x =
    // 2.
    if (m_proj)
        point *= m_proj->GetTransf().inverse();
    return true;
}

bool CZKDBComp::IsVisible() { return m_visible; }

// An unchanged value returns early and spares the engine a push. SaveInfo writes no visibility, so
// nothing is reported either.
void CZKDBComp::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    // The assembly call receives only the component, not the value, so m_visible must be set
    // before it. The lambda captures by reference, which holds because pushDisplay runs it before
    // returning.
    pushDisplay(&CZKDBAss::ApplyCompVisible,
                [&](ZKSmartUnigine::IZKUNSceneManager& scene) { scene.SetPatchVisible({m_guid}, {visible}); });
}

bool CZKDBComp::GetDisplayFlag() { return m_displayFlag; }

void CZKDBComp::SetDisplayFlag(bool flag)
{
    if (m_displayFlag == flag)
        return;
    m_displayFlag = flag;
    pushDisplay(&CZKDBAss::ApplyCompDisplayFlag,
                [&](ZKSmartUnigine::IZKUNSceneManager& scene) { scene.SetPatchFlag({m_guid}, {flag}); });
}

bool CZKDBComp::IsSelected() { return m_selected; }

// Selection goes to the scene manager by GUID in both cases and does not pass through the
// assemblies as the other display changes do. Without a scene manager only the flag is kept.
void CZKDBComp::SetSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    if (!scene)
        return;
    // Only a component without assembly GUIDs is registered as a patch of its own here.
    if (m_assGuidSet.empty())
        ensurePatchId(scene, m_guid);
    if (selected)
        scene->Select({m_guid});
    else
        scene->Deselect({m_guid});
}

// There is no test for an equal colour: each call pushes again.
void CZKDBComp::SetColor(const SZKLGZkgClr& color)
{
    m_hasColor = true;
    m_color = color;
    pushDisplay(&CZKDBAss::ApplyCompColor,
                [&](ZKSmartUnigine::IZKUNSceneManager& scene) { scene.SetPatchColors({m_guid}, {color}); });
}

bool CZKDBComp::GetColor(SZKLGZkgClr& color)
{
    if (!m_hasColor)
        return false;
    color = m_color;
    return true;
}

void CZKDBComp::ClearColor()
{
    if (!m_hasColor)
        return;
    // Setting and clearing use the same ApplyCompColor call, so the flag must be cleared before
    // the push to tell the two apart. m_color keeps its old value, which GetColor no longer hands
    // out.
    m_hasColor = false;
    pushDisplay(&CZKDBAss::ApplyCompColor, [&](ZKSmartUnigine::IZKUNSceneManager& scene) {
        scene.SetPatchColors({m_guid}, {SZKLGZkgClr(0, 0, 0, 0)});
    });
}

// Only queues the work with the update manager of each assembly's project. True means at least one
// was queued: of two live assemblies, one without an update manager is skipped and the result is
// still true.
bool CZKDBComp::RebuildAss()
{
    bool queued = false;
    for (CZKDBAss* ass : liveAsses())
        if (UpdateMgrInternal* update = UpdateMgrOf(ass->GetProj())) {
            update->QueueRebuild(ass);
            queued = true;
        }
    return queued;
}

void CZKDBComp::NotifyCompChanged()
{
    if (ProjMgrInternal* mgr = projMgr())
        mgr->MarkCompChanged(this);
}

// GUIDs that are marked removed or not registered are skipped, so the result can be empty although
// m_assGuidSet is not.
std::vector<CZKDBAss*> CZKDBComp::liveAsses() const
{
    std::vector<CZKDBAss*> asses;
    ProjMgrInternal* mgr = projMgr();
    if (!mgr)
        return asses;
    for (const SZKFTGuid& guid : m_assGuidSet)
        if (!mgr->IsModRemoved(guid))
            if (CZKDBAss* ass = mgr->FindAss(guid))
                asses.push_back(ass);
    return asses;
}

const std::vector<CZKDBAss*>& CZKDBComp::pushTargets()
{
    ProjMgrInternal* mgr = projMgr();
    const std::uint64_t epoch = mgr ? mgr->GetAssEpoch() : 0;
    PushTargets& last = m_pushTargets;
    // Epoch 0 stands for no project manager and is never served from the cache. If the last
    // look-up was at epoch 7 for A and B and a caller then adds C, the epoch is still 7 but the
    // GUID lists differ, so the look-up is made again. The cached raw pointers rely on the epoch
    // changing whenever the manager's assemblies do.
    if (epoch != 0 && last.assEpoch == epoch &&
        std::equal(m_assGuidSet.begin(), m_assGuidSet.end(), last.assGuids.begin(), last.assGuids.end()))
        return last.asses;
    last.assEpoch = epoch;
    last.assGuids.assign(m_assGuidSet.begin(), m_assGuidSet.end());
    last.asses = liveAsses();
    return last.asses;
}

ProjMgrInternal* CZKDBComp::projMgr() const
{
    return ProjMgrOf(m_proj);
}

void CZKDBComp::pushDisplay(void (CZKDBAss::*toAss)(CZKDBComp*),
                            const std::function<void(ZKSmartUnigine::IZKUNSceneManager&)>& toPatch)
{
    // The choice depends on the GUID set, not on the live assemblies: with two GUIDs that are both
    // removed, the loop runs zero times and no patch is touched.
    if (!m_assGuidSet.empty()) {
        for (CZKDBAss* ass : pushTargets())
            (ass->*toAss)(this);
        return;
    }
    if (ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager()) {
        // Registration must come before the value, or the per-instance value has no patch to land
        // on.
        ensurePatchId(scene, m_guid);
        toPatch(*scene);
    }
}

// Each link of the chain may be null, for example before drawing is set up; callers then skip the
// push.
ZKSmartUnigine::IZKUNSceneManager* CZKDBComp::sceneManager() const
{
    ProjMgrInternal* mgr = projMgr();
    IZKDBDrawMgr* draw = mgr ? mgr->GetDrawMgr() : nullptr;
    ZKSmartUnigine::IZKUNContext* context = draw ? draw->GetContext() : nullptr;
    return context ? context->GetSceneManager() : nullptr;
}

}  // namespace ZKSmartDB
