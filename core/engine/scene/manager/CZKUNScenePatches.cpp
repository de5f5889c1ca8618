/*
 * Gives patch GUIDs integer ids and writes per-patch values into up to two tables addressed by
 * those ids. AddPatchIds fills a map from GUID to id and its reverse, and RemovePatchIds takes
 * both entries out together. The value setters look ids up in the first map and skip GUIDs that
 * have none, so a GUID needs its id before a value sent for it has any effect. PBR records are
 * numbered separately, through m_pbrMats.
 */
#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "platform/engine/Base.h"

using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace ZKSmartUnigine {

namespace {

// The ids of the registered GUIDs with their values (converted), in input
// order; false for lists of different lengths.
template <class Value, class Passed, class Convert>
bool CollectRegistered(const std::map<ZKSmartFormat::SZKFTGuid, std::int32_t>& patchIds,
                       const std::vector<ZKSmartFormat::SZKFTGuid>& guids, const std::vector<Value>& values,
                       std::vector<std::int32_t>& ids, std::vector<Passed>& passed, Convert convert) {
    // The lists are paired by index, so a length mismatch rejects the whole call before anything
    // is written.
    if (guids.size() != values.size()) return false;
    for (std::size_t i = 0; i < guids.size(); ++i) {
        const auto found = patchIds.find(guids[i]);
        // An unknown GUID drops its value too, which keeps ids and passed parallel: for A, B, C
        // with ids 1, none, 3 the result is ids 1, 3 with the values of A and C.
        if (found == patchIds.end()) continue;
        ids.push_back(found->second);
        passed.push_back(convert(values[i]));
    }
    // Also false when no GUID was registered, which spares the callers a table write with empty
    // lists.
    return !ids.empty();
}

template <class Value>
Value Same(const Value& value) {
    return value;
}

bool Negated(bool value) {
    return !value;
}

}  // namespace

template <class Write>
void CZKUNSceneManager::ForEachPatchTable(Write write) {
    // Either table may be absent; it is then skipped, and the write still reaches the other one.
    if (m_meshPatchTable) write(*m_meshPatchTable);
    if (m_virtualPatchTable) write(*m_virtualPatchTable);
}

// Appends to the vector; what the caller already had in it stays.
void CZKUNSceneManager::GetPatchGuids(std::vector<SZKFTGuid>& guids) {
    for (const auto& [id, guid] : m_patchGuids) guids.push_back(guid);
}

bool CZKUNSceneManager::AddPatchIds(const std::vector<SZKFTGuid>& guids, std::vector<std::int32_t>& ids) {
    // Held for the whole call, so the lookup, the counter and both maps change as one step and two
    // callers cannot give the same number to different GUIDs.
    const std::lock_guard<std::mutex> lock(m_patchLock);
    std::size_t refused = 0;
    for (const SZKFTGuid& guid : guids) {
        // Looking up first makes the call repeatable: a GUID that is known, or comes twice in the
        // list, gets the same id again, even when the numbers have run out.
        const auto found = m_patchIds.find(guid);
        if (found != m_patchIds.end()) {
            ids.push_back(found->second);
        } else if (m_lastPatchId >= kMaxPatchId) {
            // The placeholder keeps ids aligned with guids, one entry per input, and the loop goes
            // on so that later known GUIDs still get their ids.
            ids.push_back(kNoPatchId);
            ++refused;
        } else {
            // Raised before use: with the last id at 7, a new GUID gets 8. RemovePatchIds does not
            // lower the counter, so a freed number is not handed out again here.
            ++m_lastPatchId;
            m_patchIds.emplace(guid, m_lastPatchId);
            m_patchGuids.emplace(m_lastPatchId, guid);
            ids.push_back(m_lastPatchId);
        }
    }
    if (refused == 0) return true;
    Unigine::Log::error("CZKUNSceneManager::AddPatchIds(): the patch tables hold ids up to %d; %zu GUIDs got none\n",
                        kMaxPatchId, refused);
    return false;
}

bool CZKUNSceneManager::AddPatchPbrMats(const std::vector<ZKSmartPyramid::SZKTLSimpPbrMat>& records,
                                        std::vector<std::int32_t>& ids) {
    const std::lock_guard<std::mutex> lock(m_patchLock);
    std::vector<std::int32_t> newIds;
    std::vector<ZKSmartPyramid::SZKTLSimpPbrMat> newRecords;
    std::size_t refused = 0;
    for (const ZKSmartPyramid::SZKTLSimpPbrMat& record : records) {
        const std::int32_t found = m_pbrMats.Find(record);
        // A negative result means the record is not known yet; 0 is a valid PBR id, unlike a test
        // for non-zero would suggest.
        if (found >= 0) {
            // An equal record shares the id found and is left out of the upload below.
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
    // The new records go to the tables in one write after the loop, still under the lock; a call
    // with only known or refused records writes nothing.
    if (!newIds.empty()) ForEachPatchTable([&](CZKUNPatchTable& table) { table.SetPbrMats(newIds, newRecords); });
    if (refused == 0) return true;
    Unigine::Log::error(
        "CZKUNSceneManager::AddPatchPbrMats(): the patch tables hold PBR ids up to %d; %zu records got none\n",
        kMaxPbrId, refused);
    return false;
}

void CZKUNSceneManager::RemovePatchIds(const std::vector<SZKFTGuid>& guids) {
    const std::lock_guard<std::mutex> lock(m_patchLock);
    std::vector<std::int32_t> freed;
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_patchIds.find(guid);
        if (found == m_patchIds.end()) continue;
        freed.push_back(found->second);
        // The reverse entry goes first because it needs the id from found, which the next erase
        // invalidates.
        m_patchGuids.erase(found->second);
        m_patchIds.erase(found);
    }
    ForEachPatchTable([&](CZKUNPatchTable& table) { table.ResetIds(freed); });
}

void CZKUNSceneManager::SetPatchTransforms(const std::vector<SZKFTGuid>& guids,
                                           const std::vector<CZKIMTransf>& transforms) {
    std::vector<std::int32_t> ids;
    std::vector<CZKIMTransf> passed;
    if (!CollectRegistered(m_patchIds, guids, transforms, ids, passed, Same<CZKIMTransf>)) return;
    ForEachPatchTable([&](CZKUNPatchTable& table) { table.SetTransforms(ids, passed); });
}

void CZKUNSceneManager::SetPatchColors(const std::vector<SZKFTGuid>& guids,
                                       const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors) {
    std::vector<std::int32_t> ids;
    std::vector<ZKSmartZkg::SZKLGZkgClr> passed;
    if (!CollectRegistered(m_patchIds, guids, colors, ids, passed, Same<ZKSmartZkg::SZKLGZkgClr>)) return;
    ForEachPatchTable([&](CZKUNPatchTable& table) { table.SetColors(ids, passed); });
}

void CZKUNSceneManager::SetPatchVisible(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& visible) {
    std::vector<std::int32_t> ids;
    std::vector<bool> hidden;
    // Callers speak of visible, the tables of hidden, so each value is inverted on the way:
    // visible true, false is written as hidden false, true.
    if (!CollectRegistered(m_patchIds, guids, visible, ids, hidden, Negated)) return;
    ForEachPatchTable([&](CZKUNPatchTable& table) { table.SetHidden(ids, hidden); });
}

void CZKUNSceneManager::SetPatchFlag(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& flags) {
    std::vector<std::int32_t> ids;
    std::vector<bool> negated;
    // The table receives the opposite of the caller's flag: true is passed on as false.
    if (!CollectRegistered(m_patchIds, guids, flags, ids, negated, Negated)) return;
    ForEachPatchTable([&](CZKUNPatchTable& table) { table.SetFlag(ids, negated); });
}

void CZKUNSceneManager::SetPatchTransparent(bool on) {
    // Works on the material of the mesh table alone; without that table or its material the call
    // does nothing.
    if (!m_meshPatchTable) return;
    const Unigine::Ptr<Unigine::Material> material = m_meshPatchTable->GetMaterial();
    if (!material) return;
    if (!on) {
        material->setTransparent(Unigine::Material::TRANSPARENT_NONE);
        return;
    }
    material->setTwoSided(0);
    material->setTransparent(Unigine::Material::TRANSPARENT_BLEND);
    // Ordinary alpha blending: a source alpha of 0.25 gives a quarter of the patch colour plus
    // three quarters of what lies behind it.
    material->setBlendFunc(Unigine::Material::BLEND_SRC_ALPHA, Unigine::Material::BLEND_ONE_MINUS_SRC_ALPHA);
}

ZKSmartFormat::SZKFTGuid CZKUNSceneManager::GetPatchGuid(std::int32_t id) const {
    const auto found = m_patchGuids.find(id);
    return found == m_patchGuids.end() ? SZKFTGuid() : found->second;
}

}  // namespace ZKSmartUnigine
