// The members of the interface that the parts answer: the patch registry,
// the boards and the holes.
#include "core/engine/scene/manager/CZKUNSceneManager.h"

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace ZKSmartUnigine {

// This and the patch calls below hand their arguments on unchanged and take no lock of their own:
// the registry does the locking for patch ids and writes.
void CZKUNSceneManager::GetPatchGuids(std::vector<SZKFTGuid>& guids) {
    m_patches.GetGuids(guids);
}

bool CZKUNSceneManager::AddPatchIds(const std::vector<SZKFTGuid>& guids, std::vector<std::int32_t>& ids) {
    return m_patches.AddIds(guids, ids);
}

bool CZKUNSceneManager::AddPatchPbrMats(const std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records,
                                        std::vector<std::int32_t>& ids) {
    return m_patches.AddPbrMats(records, ids);
}

void CZKUNSceneManager::RemovePatchIds(const std::vector<SZKFTGuid>& guids) {
    m_patches.RemoveIds(guids);
}

void CZKUNSceneManager::SetPatchTransforms(const std::vector<SZKFTGuid>& guids,
                                           const std::vector<CZKIMTransf>& transforms) {
    m_patches.SetTransforms(guids, transforms);
}

void CZKUNSceneManager::SetPatchColors(const std::vector<SZKFTGuid>& guids,
                                       const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors) {
    m_patches.SetColors(guids, colors);
}

void CZKUNSceneManager::SetPatchVisible(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& visible) {
    m_patches.SetVisible(guids, visible);
}

void CZKUNSceneManager::SetPatchFlag(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& flags) {
    m_patches.SetFlag(guids, flags);
}

void CZKUNSceneManager::SetPatchTransparent(bool on) {
    m_patches.SetTransparent(on);
}

// The class declares m_patches mutable, so this const lookup may also call registry members that
// are not const.
ZKSmartFormat::SZKFTGuid CZKUNSceneManager::GetPatchGuid(std::int32_t id) const {
    return m_patches.GetGuid(id);
}

// Boards belong to the engine thread: unlike the patch registry and the holes, this part is not
// among those that lock for other threads.
void CZKUNSceneManager::AddBoards(const std::vector<SZKFTGuid>& guids,
                                  const std::vector<ZKSmartPyramid::SZKTLBorderInfo>& borders) {
    m_boards.Add(guids, borders);
}

void CZKUNSceneManager::RemoveBoards(const std::vector<SZKFTGuid>& guids) {
    m_boards.Remove(guids);
}

void CZKUNSceneManager::ApplyBoardMask(const CZKUNMat& target, const std::vector<SZKFTGuid>& guids) {
    m_boards.ApplyMask(target, guids);
}

void CZKUNSceneManager::ShowBoards(const std::vector<SZKFTGuid>& guids, bool shown) {
    m_boards.Show(guids, shown);
}

// Decides which boards the screen pick can return, both through PickBoardByScreen and through
// PickByScreen, which asks the same m_boards.PickAtScreen.
void CZKUNSceneManager::EnableBoards(const std::vector<SZKFTGuid>& guids, bool pickable) {
    m_boards.Enable(guids, pickable);
}

void CZKUNSceneManager::SetBoardHighlight(const std::vector<SZKFTGuid>& guids, bool selected) {
    m_boards.SetHighlight(guids, selected);
}

// Gives the bare board id. PickByScreen makes the same call but goes on to turn the id into a GUID
// with FindGuid.
std::int32_t CZKUNSceneManager::PickBoardByScreen(std::int32_t x, std::int32_t y) {
    return m_boards.PickAtScreen(x, y);
}

void CZKUNSceneManager::AddHole(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& hole, bool withWalls) {
    m_holes.Add(guid, hole, withWalls);
}

void CZKUNSceneManager::RemoveHole(const SZKFTGuid& guid) {
    m_holes.Remove(guid);
}

void CZKUNSceneManager::SetMaterialHoles(const SZKFTGuid& material, const std::set<SZKFTGuid>& holes) {
    m_holes.SetMaterialHoles(material, holes);
}

// Only queues the hole, so its mesh is not yet there when this returns; Update builds the queued
// meshes later on the engine thread. That split lets the request come from another thread.
void CZKUNSceneManager::BuildHoleMesh(const SZKFTGuid& guid) {
    m_holes.QueueMesh(guid);
}

void CZKUNSceneManager::SetHoleMaskImage(const SZKFTGuid& guid, const std::wstring& path) {
    m_holes.SetMaskImage(guid, path);
}

}  // namespace ZKSmartUnigine
