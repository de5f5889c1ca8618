/*
 * Holds the common state of a scene object in one data record and reports edits to the project. A
 * reporting setter stores its value, then NotifyModChanged goes from the owning assembly through
 * the project to its manager and marks the assembly as changed. Component edits pass through
 * virtual hooks, so that a derived kind can keep its own records in step with the guid set. The
 * object's own images and material guids are dropped together, on ClearOwn and on destruction.
 */
#include "core/db/model/CZKDBMod.h"

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBComp.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/wrap/mat/CZKUNMat.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

using ZKSmartPyramid::SZKTLBorderInfo;

CZKDBMod::CZKDBMod() : m_data(std::make_unique<SZKDBModData>())
{
    m_data->guid.SetText(CZKTLStrTool::GetNewWGuid());
}

CZKDBMod::~CZKDBMod()
{
    // Called directly, because a virtual call made in a destructor does not reach a derived
    // override. An assembly that is set must still be alive here, as the scene is reached through
    // it.
    clearOwnParts();
}

ZKSmartUnigine::IZKUNVirAnimation* CZKDBMod::GetUNVirAnimation()
{
    return nullptr;
}

bool CZKDBMod::LoadForwardInfo(const Json& /*root*/, const Json& /*properties*/)
{
    return false;
}

bool CZKDBMod::SaveForwardInfo(Json& /*root*/, Json& /*properties*/) const
{
    return false;
}

// Gives the material an own image when the description's name is a key of the image map. An empty
// or unknown name leaves the material untouched.
bool CZKDBMod::OnMat(ZKSmartUnigine::CZKUNMat& material, const ZKSmartPyramid::SZKTLMat& description)
{
    if (description.name.empty())
        return true;
    ZKSmartUnigine::CZKUNImage* image = GetOwnImage(description.name);
    if (!image)
        return true;
    // The material's name is read as its guid, which clearOwnParts later uses to remove it from
    // the scene.
    SZKFTGuid guid;
    guid.SetText(material.GetName());
    AddOwnMatGuid(guid);
    material.SetPreTransImage(*image);
    return false;
}

void CZKDBMod::OnCamera(const ZKSmartPyramid::SZKTLCamera& /*camera*/, const ZKSmartTool::SZKTLFrustum& /*frustum*/,
                        double /*viewWidth*/, double /*viewHeight*/)
{
}

bool CZKDBMod::IsLoading() const
{
    return false;
}

void CZKDBMod::OnRemoveInScene() {}

void CZKDBMod::OnAddInScene() {}

void CZKDBMod::ClearOwn()
{
    clearOwnParts();
}

void CZKDBMod::clearOwnParts()
{
    ZKSmartUnigine::IZKUNContext* context = GetContext();
    ZKSmartUnigine::IZKUNSceneManager* scene = context ? context->GetSceneManager() : nullptr;
    // Materials go before the images, because OnMat handed them images that the map below frees.
    // Without a scene only the two containers are emptied.
    if (scene)
        for (const SZKFTGuid& guid : m_data->ownMatGuidSet)
            scene->RemoveMaterial(guid);
    m_data->ownMatGuidSet.clear();
    m_data->ownImageMap.clear();
}

void CZKDBMod::AddCompForward(const SZKFTGuid& /*compGuid*/, const CZKIMTransf& /*compTransf*/) {}

void CZKDBMod::RemoveCompForward(const SZKFTGuid& /*compGuid*/) {}

void CZKDBMod::SetGuid(const SZKFTGuid& guid)
{
    m_data->guid = guid;
}

ZKSmartFormat::SZKFTGuid CZKDBMod::GetGuid() const
{
    return m_data->guid;
}

void CZKDBMod::SetGeometricError(double error)
{
    m_data->geometricError = error;
    NotifyModChanged();
}

double CZKDBMod::GetGeometricError() const
{
    return m_data->geometricError;
}

void CZKDBMod::SetMinVisible(double distance)
{
    m_data->minVisible = distance;
    NotifyModChanged();
}

double CZKDBMod::GetMinVisible() const
{
    return m_data->minVisible;
}

void CZKDBMod::SetMaxVisible(double distance)
{
    m_data->maxVisible = distance;
    NotifyModChanged();
}

double CZKDBMod::GetMaxVisible() const
{
    return m_data->maxVisible;
}

void CZKDBMod::SetPath(const std::wstring& path)
{
    m_data->path = path;
    NotifyModChanged();
}

std::wstring CZKDBMod::GetPath() const
{
    return m_data->path;
}

void CZKDBMod::SetRefine(const std::wstring& refine)
{
    m_data->refine = refine;
    NotifyModChanged();
}

std::wstring CZKDBMod::GetRefine() const
{
    return m_data->refine;
}

void CZKDBMod::SetTransf(const CZKIMTransf& transf)
{
    m_data->transf = transf;
    if (!m_data->isTileMod)
        NotifyModChanged();
}

ZKIM::GeometryPrimitiveResource::CZKIMTransf CZKDBMod::GetTransf() const
{
    return m_data->transf;
}

void CZKDBMod::SetBorderInfo(const SZKTLBorderInfo& border)
{
    m_data->borderInfo = border;
    NotifyModChanged();
}

bool CZKDBMod::GetBorderInfo(SZKTLBorderInfo& border) const
{
    if (m_data->borderInfo.border.empty())
        return false;
    // Only the caller's copy is transformed. The stored border keeps its original coordinates, so
    // repeated calls do not apply the transform twice.
    border = m_data->borderInfo;
    if (!m_data->transf.identity())
        CZKTLGeoTool::TransfBorderInfo(m_data->transf, border);
    return true;
}

void CZKDBMod::SetValue(const std::wstring& key, const std::wstring& value)
{
    m_data->valueMap[key] = value;
    NotifyModChanged();
}

std::wstring CZKDBMod::GetValue(const std::wstring& key) const
{
    const auto found = m_data->valueMap.find(key);
    return found == m_data->valueMap.end() ? std::wstring() : found->second;
}

const std::set<ZKSmartFormat::SZKFTGuid>& CZKDBMod::GetCompGuidSet() const
{
    return m_data->compGuidSet;
}

// Replaces the set without running the hooks and without a report, so the caller must bring a
// derived kind's own records in line.
void CZKDBMod::SetCompGuidSet(const std::set<SZKFTGuid>& guids)
{
    m_data->compGuidSet = guids;
}

void CZKDBMod::AddComp(IZKDBComp* comp)
{
    if (!comp)
        return;
    const CZKIMTransf compTransf = comp->GetTransf();
    const SZKFTGuid compGuid = comp->GetGuid();
    // The hook runs even for a component already in the set, which lets a derived kind update its
    // placement while the set stays the same.
    AddCompForward(compGuid, compTransf);
    m_data->compGuidSet.insert(compGuid);
    // Records this object's guid as it is now; a later SetGuid does not change entries already
    // made.
    comp->GetAssGuidSet().insert(m_data->guid);
    static_cast<CZKDBComp*>(comp)->NotifyCompChanged();
    NotifyModChanged();
}

void CZKDBMod::RemoveComp(const SZKFTGuid& compGuid)
{
    // The erase doubles as the presence test: an unknown guid runs no hook and reports nothing.
    if (m_data->compGuidSet.erase(compGuid) == 0)
        return;
    RemoveCompForward(compGuid);
    NotifyModChanged();
}

void CZKDBMod::ClearAllComp()
{
    // The hooks run while the set is still full. An override must not change the set, as that
    // could invalidate the iterator of this loop.
    for (const SZKFTGuid& guid : m_data->compGuidSet)
        RemoveCompForward(guid);
    m_data->compGuidSet.clear();
    NotifyModChanged();
}

bool CZKDBMod::RebuildDraw()
{
    return m_ass && m_ass->RequestRebuild();
}

void CZKDBMod::NotifyModChanged()
{
    if (ProjMgrInternal* mgr = GetProjMgr())
        mgr->MarkAssChanged(m_ass);
}

void CZKDBMod::EnableTileMod(bool on)
{
    m_data->isTileMod = on;
}

bool CZKDBMod::IsTileMod() const
{
    return m_data->isTileMod;
}

std::int64_t CZKDBMod::GetImageNum() const
{
    // The cast widens before the first multiplication: a 32768 x 32768 image gives 4294967296
    // bytes, one more than 32 unsigned bits can hold. Null entries add nothing.
    std::int64_t bytes = 0;
    for (const auto& entry : m_data->ownImageMap)
        if (entry.second)
            bytes += std::int64_t(entry.second->GetWidth()) * entry.second->GetHeight() * 4;
    return bytes;
}

ProjInternal* CZKDBMod::GetProj() const
{
    return m_ass ? m_ass->GetProj() : nullptr;
}

ProjMgrInternal* CZKDBMod::GetProjMgr() const
{
    return ProjMgrOf(GetProj());
}

ZKSmartUnigine::IZKUNContext* CZKDBMod::GetContext() const
{
    ProjMgrInternal* mgr = GetProjMgr();
    IZKDBDrawMgr* draw = mgr ? mgr->GetDrawMgr() : nullptr;
    return draw ? draw->GetContext() : nullptr;
}

CZKDBComp* CZKDBMod::GetComp(const SZKFTGuid& guid) const
{
    ProjMgrInternal* mgr = GetProjMgr();
    return mgr ? static_cast<CZKDBComp*>(mgr->GetComp(guid)) : nullptr;
}

ZKSmartUnigine::CZKUNImage* CZKDBMod::GetOwnImage(const std::wstring& key) const
{
    const auto found = m_data->ownImageMap.find(key);
    return found == m_data->ownImageMap.end() ? nullptr : found->second.get();
}

void CZKDBMod::AddOwnImage(const std::wstring& key, std::unique_ptr<ZKSmartUnigine::CZKUNImage> image)
{
    // An existing entry is left alone, since replacing it would free an image that OnMat may
    // already have handed to a material.
    m_data->ownImageMap.emplace(key, std::move(image));
}

void CZKDBMod::AddOwnMatGuid(const SZKFTGuid& guid)
{
    m_data->ownMatGuidSet.insert(guid);
}

std::set<ZKSmartFormat::SZKFTGuid>& CZKDBMod::GetOwnMatGuidSet()
{
    return m_data->ownMatGuidSet;
}

}  // namespace ZKSmartDB
