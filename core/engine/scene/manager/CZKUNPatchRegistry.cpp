#include "core/engine/scene/manager/CZKUNPatchRegistry.h"

#include "core/engine/scene/patch/PatchIdPick.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "platform/engine/Base.h"

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace ZKSmartUnigine {

namespace {

constexpr const char* kMeshBaseName = "custom_mesh_base";
constexpr const char* kVirtualBaseName = "vir_base";

template <class Value>
Value Same(const Value& value) {
    return value;
}

bool Negated(bool value) {
    return !value;
}

}  // namespace

template <class Value, class Passed, class Convert>
bool CZKUNPatchRegistry::CollectRegistered(const std::vector<SZKFTGuid>& guids, const std::vector<Value>& values,
                                           std::vector<std::int32_t>& ids, std::vector<Passed>& passed,
                                           Convert convert) const {
    if (guids.size() != values.size()) return false;
    for (std::size_t i = 0; i < guids.size(); ++i) {
        const auto found = m_ids.find(guids[i]);
        if (found == m_ids.end()) continue;
        ids.push_back(found->second);
        passed.push_back(convert(values[i]));
    }
    return !ids.empty();
}

template <class Write>
void CZKUNPatchRegistry::ForEachTable(Write write) {
    if (m_meshTable) write(*m_meshTable);
    if (m_virtualTable) write(*m_virtualTable);
}

void CZKUNPatchRegistry::CreateTables() {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_meshTable) m_meshTable = std::make_unique<CZKUNPatchTable>(kMeshBaseName);
    if (!m_virtualTable) m_virtualTable = std::make_unique<CZKUNPatchTable>(kVirtualBaseName);
}

void CZKUNPatchRegistry::DropTables() {
    const std::lock_guard<std::mutex> lock(m_lock);
    m_meshTable.reset();
    m_virtualTable.reset();
}

void CZKUNPatchRegistry::Upload() {
    const std::lock_guard<std::mutex> lock(m_lock);
    ForEachTable([](CZKUNPatchTable& table) { table.Upload(); });
}

void CZKUNPatchRegistry::GetGuids(std::vector<SZKFTGuid>& guids) {
    const std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& [id, guid] : m_guids) guids.push_back(guid);
}

bool CZKUNPatchRegistry::AddIds(const std::vector<SZKFTGuid>& guids, std::vector<std::int32_t>& ids) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::size_t refused = 0;
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_ids.find(guid);
        if (found != m_ids.end()) {
            ids.push_back(found->second);
        } else if (m_lastId >= kMaxPatchId) {
            ids.push_back(kNoPatchId);
            ++refused;
        } else {
            ++m_lastId;
            m_ids.emplace(guid, m_lastId);
            m_guids.emplace(m_lastId, guid);
            ids.push_back(m_lastId);
        }
    }
    if (refused == 0) return true;
    Unigine::Log::error("CZKUNSceneManager::AddPatchIds(): the patch tables hold ids up to %d; %zu GUIDs got none\n",
                        kMaxPatchId, refused);
    return false;
}

bool CZKUNPatchRegistry::AddPbrMats(const std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records,
                                    std::vector<std::int32_t>& ids) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::int32_t> newIds;
    std::vector<ZKSmartPyramid::SZKTLSimpPbrMat> newRecords;
    std::size_t refused = 0;
    for (const ZKSmartPyramid::SZKTLSimpPbrMat& record : records) {
        const std::int32_t found = m_pbrMats.Find(record);
        if (found >= 0) {
            ids.push_back(found);
        } else if (m_pbrMats.GetCount() > kMaxPbrId) {
            ids.push_back(kNoPbrId);
            ++refused;
        } else {
            const std::int32_t id = m_pbrMats.Add(record);
            ids.push_back(id);
            newIds.push_back(id);
            newRecords.push_back(record);
        }
    }
    if (!newIds.empty()) ForEachTable([&](CZKUNPatchTable& table) { table.SetPbrMats(newIds, newRecords); });
    if (refused == 0) return true;
    Unigine::Log::error(
        "CZKUNSceneManager::AddPatchPbrMats(): the patch tables hold PBR ids up to %d; %zu records got none\n",
        kMaxPbrId, refused);
    return false;
}

void CZKUNPatchRegistry::RemoveIds(const std::vector<SZKFTGuid>& guids) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::int32_t> freed;
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_ids.find(guid);
        if (found == m_ids.end()) continue;
        freed.push_back(found->second);
        m_guids.erase(found->second);
        m_ids.erase(found);
    }
    ForEachTable([&](CZKUNPatchTable& table) { table.ResetIds(freed); });
}

void CZKUNPatchRegistry::SetTransforms(const std::vector<SZKFTGuid>& guids,
                                       const std::vector<CZKIMTransf>& transforms) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::int32_t> ids;
    std::vector<CZKIMTransf> passed;
    if (!CollectRegistered(guids, transforms, ids, passed, Same<CZKIMTransf>)) return;
    ForEachTable([&](CZKUNPatchTable& table) { table.SetTransforms(ids, passed); });
}

void CZKUNPatchRegistry::SetColors(const std::vector<SZKFTGuid>& guids,
                                   const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::int32_t> ids;
    std::vector<ZKSmartZkg::SZKLGZkgClr> passed;
    if (!CollectRegistered(guids, colors, ids, passed, Same<ZKSmartZkg::SZKLGZkgClr>)) return;
    ForEachTable([&](CZKUNPatchTable& table) { table.SetColors(ids, passed); });
}

void CZKUNPatchRegistry::SetVisible(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& visible) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::int32_t> ids;
    std::vector<bool> hidden;
    if (!CollectRegistered(guids, visible, ids, hidden, Negated)) return;
    ForEachTable([&](CZKUNPatchTable& table) { table.SetHidden(ids, hidden); });
}

void CZKUNPatchRegistry::SetFlag(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& flags) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::int32_t> ids;
    std::vector<bool> negated;
    if (!CollectRegistered(guids, flags, ids, negated, Negated)) return;
    ForEachTable([&](CZKUNPatchTable& table) { table.SetFlag(ids, negated); });
}

void CZKUNPatchRegistry::SetTransparent(bool on) {
    const std::lock_guard<std::mutex> lock(m_lock);
    const Unigine::Ptr<Unigine::Material> material = m_meshTable ? m_meshTable->GetMaterial() : nullptr;
    if (!material) return;
    if (!on) {
        material->setTransparent(Unigine::Material::TRANSPARENT_NONE);
        return;
    }
    material->setTwoSided(0);
    material->setTransparent(Unigine::Material::TRANSPARENT_BLEND);
    material->setBlendFunc(Unigine::Material::BLEND_SRC_ALPHA, Unigine::Material::BLEND_ONE_MINUS_SRC_ALPHA);
}

void CZKUNPatchRegistry::SetHighlight(const std::vector<std::int32_t>& ids, bool on) {
    const std::lock_guard<std::mutex> lock(m_lock);
    const std::vector<bool> flags(ids.size(), on);
    ForEachTable([&](CZKUNPatchTable& table) { table.SetHighlight(ids, flags); });
}

ZKSmartFormat::SZKFTGuid CZKUNPatchRegistry::GetGuid(std::int32_t id) {
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_guids.find(id);
    return found == m_guids.end() ? SZKFTGuid() : found->second;
}

std::int32_t CZKUNPatchRegistry::GetId(const SZKFTGuid& guid) {
    const std::lock_guard<std::mutex> lock(m_lock);
    const auto found = m_ids.find(guid);
    return found == m_ids.end() ? kNoPatchId : found->second;
}

bool CZKUNPatchRegistry::IsEmpty() {
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_ids.empty();
}

ZKSmartFormat::SZKFTGuid CZKUNPatchRegistry::PickAtScreen(std::int32_t x, std::int32_t y) {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_guids.empty()) return SZKFTGuid();
    std::vector<std::int32_t> ids;
    PickPatchIdsAtScreen(x, y, {m_meshTable.get(), m_virtualTable.get()}, ids);
    for (const std::int32_t id : ids) {
        if (id == kNoPatchId) continue;
        const auto found = m_guids.find(id);
        if (found != m_guids.end()) return found->second;
    }
    return SZKFTGuid();
}

void CZKUNPatchRegistry::SelectInView(std::set<SZKFTGuid>& guids, const Unigine::Ptr<Unigine::Mesh>& mesh,
                                      const CZKIMMatrix4& projection, const CZKIMMatrix4& modelview) {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_meshTable || !mesh) return;
    std::vector<std::int32_t> ids;
    m_meshTable->SelectIdsByCompute(mesh, modelview, projection, ids);
    for (const std::int32_t id : ids) {
        const auto found = m_guids.find(id);
        if (found != m_guids.end()) guids.insert(found->second);
    }
}

}  // namespace ZKSmartUnigine
