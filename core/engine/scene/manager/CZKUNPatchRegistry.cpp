/*
 * Gives patch GUIDs and PBR records small numeric ids and passes GUID-keyed writes on to the two
 * instance tables. m_ids maps GUID to id and m_guids maps id back to GUID, so AddIds and RemoveIds
 * change both together. The GUID-keyed setters go through WriteRegistered, which turns GUIDs into
 * ids before a table is touched. Picking and view selection run the other way, from ids found by
 * rendering or compute back to GUIDs. The public methods defined here take m_lock, which is not
 * recursive, so they must not call one another; the private helpers expect it to be held.
 */
#include "core/engine/scene/manager/CZKUNPatchRegistry.h"

#include <algorithm>
#include <cstring>

#include "core/engine/scene/manager/BaseMaterialNames.h"
#include "core/engine/scene/patch/PatchIdPick.h"
#include "core/engine/scene/patch/PatchTexels.h"
#include "platform/engine/Base.h"

using ZKIM::GeometryPrimitiveResource::CZKIMMatrix4;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace ZKSmartUnigine {

namespace {

// The result keeps the input's length, so the length check in WriteRegistered still sees a
// mismatch between GUIDs and values.
std::vector<bool> Negated(const std::vector<bool>& values) {
    std::vector<bool> negated(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) negated[i] = !values[i];
    return negated;
}

// Folds the high bits into the low ones before and after the multiplication, so GUIDs that differ
// only in their upper fields still differ in the low bits of the hash.
std::uint64_t Mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdull;
    value ^= value >> 33;
    return value;
}

}  // namespace

// Packs Data1, Data2 and Data3 into one word: 1, 2 and 3 give 0x100020003. Data4 is mixed on its
// own before the xor, so equal bits in the two halves do not simply cancel out. The text enters
// only when it is set.
std::size_t CZKUNPatchRegistry::GuidHash::operator()(const SZKFTGuid& guid) const {
    std::uint64_t tail = 0;
    std::memcpy(&tail, guid.Data4, sizeof tail);
    const std::uint64_t head = std::uint64_t(guid.Data1) << 32 | std::uint64_t(guid.Data2) << 16 | guid.Data3;
    const std::size_t name = guid.text.empty() ? 0 : std::hash<std::wstring>()(guid.text);
    return std::size_t(Mix(head ^ Mix(tail)) ^ name);
}

// Runs under the caller's lock, as it reuses m_writeIds and moves m_lastWritten. Order matters:
// ids come first, in the order of the GUIDs, so that ids[i] still belongs to values[i] when the
// unregistered ones are dropped.
template <class Value, class Write>
void CZKUNPatchRegistry::WriteRegistered(const std::vector<SZKFTGuid>& guids, const std::vector<Value>& values,
                                         Write write) {
    if (guids.size() != values.size() || (!m_meshTable && !m_virtualTable)) return;
    std::vector<std::int32_t>& ids = m_writeIds;
    ids.clear();
    std::int32_t previous = m_lastWritten;
    for (const SZKFTGuid& guid : guids) {
        const std::int32_t id = FindId(guid, previous);
        ids.push_back(id);
        // An unregistered GUID leaves the hint alone, so one gap in a batch does not spoil the
        // guess for the next GUID.
        if (id != kNoPatchId) previous = id;
    }
    m_lastWritten = previous;
    const std::size_t missing = std::size_t(std::count(ids.begin(), ids.end(), kNoPatchId));
    // Also ends the call for empty lists, where both counts are 0.
    if (missing == ids.size()) return;
    // With nothing missing, the lists go through as they are, without a copy.
    if (missing == 0) {
        write(ids, values);
        return;
    }
    // Ids and values are filtered in step: ids 5, none, 7 with values a, b, c become 5, 7 with a,
    // c.
    std::vector<std::int32_t> registeredIds;
    std::vector<Value> registered;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == kNoPatchId) continue;
        registeredIds.push_back(ids[i]);
        registered.push_back(values[i]);
    }
    write(registeredIds, registered);
}

// With previous 4, slot 5 is tried, then slot 4, then the hash map. Slot 0, slots past the end and
// the empty slots of removed ids fail the test and fall through to the map, so a stale hint costs
// time but never gives a wrong id.
std::int32_t CZKUNPatchRegistry::FindId(const SZKFTGuid& guid, std::int32_t previous) const {
    // The id after first: a batch in registration order then costs one comparison per GUID.
    for (const std::size_t near : {std::size_t(previous) + 1, std::size_t(previous)})
        if (near > 0 && near < m_guids.size() && m_guids[near] && *m_guids[near] == guid) return std::int32_t(near);
    const auto found = m_ids.find(guid);
    return found == m_ids.end() ? kNoPatchId : found->second;
}

// The pointer leads into m_guids, which AddIds may reallocate, so it must be used or copied before
// the lock is released.
const ZKSmartFormat::SZKFTGuid* CZKUNPatchRegistry::FindGuid(std::int32_t id) const {
    if (id <= 0 || std::size_t(id) >= m_guids.size() || !m_guids[std::size_t(id)]) return nullptr;
    return &*m_guids[std::size_t(id)];
}

template <class Write>
void CZKUNPatchRegistry::ForEachTable(Write write) {
    if (m_meshTable) write(*m_meshTable);
    if (m_virtualTable) write(*m_virtualTable);
}

void CZKUNPatchRegistry::CreateTables() {
    const std::lock_guard<std::mutex> lock(m_lock);
    // A table that exists is kept with its contents, so a repeated call does not start it afresh.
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
    for (const std::optional<SZKFTGuid>& guid : m_guids)
        if (guid) guids.push_back(*guid);
}

// The result has one id per GUID, in the same order, even for refused ones. With last id 10, a
// GUID known as 4, a new B, B again and a new C give 4, 11, 11, 12.
bool CZKUNPatchRegistry::AddIds(const std::vector<SZKFTGuid>& guids, std::vector<std::int32_t>& ids) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::size_t refused = 0;
    const std::int32_t firstNew = m_lastId + 1;
    // The caller's list may already hold ids, so this call's results start at this offset.
    const std::size_t batch = ids.size();
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_ids.find(guid);
        if (found != m_ids.end()) {
            ids.push_back(found->second);
        } else if (m_lastId >= kMaxPatchId) {
            ids.push_back(kNoPatchId);
            ++refused;
        } else {
            ++m_lastId;
            // Entered at once, so a second copy of the GUID later in the batch finds this id
            // instead of taking another.
            m_ids.emplace(guid, m_lastId);
            ids.push_back(m_lastId);
        }
    }
    // The new GUIDs by id after the look-ups, so their texts lie one after the
    // other in memory for the writes that compare them in id order.
    m_guids.resize(std::size_t(m_lastId) + 1);
    for (std::size_t i = 0; i < guids.size(); ++i) {
        const std::int32_t id = ids[batch + i];
        // Ids below firstNew had their slot filled by an earlier call, and the empty test stores a
        // GUID repeated within the batch just once.
        if (id >= firstNew && !m_guids[std::size_t(id)]) m_guids[std::size_t(id)] = guids[i];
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
        // Ids start at 0, so 0 is a hit as well.
        const std::int32_t found = m_pbrMats.Find(record);
        if (found >= 0) {
            ids.push_back(found);
        } else if (m_pbrMats.GetCount() > kMaxPbrId) {
            ids.push_back(kNoPbrId);
            ++refused;
        } else {
            // The count equals the next id to give out, so the test above still lets kMaxPbrId
            // itself be used.
            const std::int32_t id = m_pbrMats.Add(record);
            ids.push_back(id);
            newIds.push_back(id);
            newRecords.push_back(record);
        }
    }
    // Only records new to the registry are sent, gathered into one call per table.
    if (!newIds.empty()) ForEachTable([&](CZKUNPatchTable& table) { table.SetPbrMats(newIds, newRecords); });
    if (refused == 0) return true;
    Unigine::Log::error(
        "CZKUNSceneManager::AddPatchPbrMats(): the patch tables hold PBR ids up to %d; %zu records got none\n",
        kMaxPbrId, refused);
    return false;
}

// Both directions are cleared but m_lastId stays. A GUID that had id 7 and is added again when the
// last id is 9 gets 10, so an old 7 held elsewhere cannot come to mean another patch.
void CZKUNPatchRegistry::RemoveIds(const std::vector<SZKFTGuid>& guids) {
    const std::lock_guard<std::mutex> lock(m_lock);
    std::vector<std::int32_t> freed;
    for (const SZKFTGuid& guid : guids) {
        const auto found = m_ids.find(guid);
        if (found == m_ids.end()) continue;
        freed.push_back(found->second);
        // Must come before the erase, which invalidates found and the id it holds.
        m_guids[std::size_t(found->second)].reset();
        m_ids.erase(found);
    }
    ForEachTable([&](CZKUNPatchTable& table) { table.ResetIds(freed); });
}

void CZKUNPatchRegistry::SetTransforms(const std::vector<SZKFTGuid>& guids,
                                       const std::vector<CZKIMTransf>& transforms) {
    const std::lock_guard<std::mutex> lock(m_lock);
    WriteRegistered(guids, transforms, [this](const auto& ids, const auto& values) {
        CZKUNPatchTable::SetTransforms({m_meshTable.get(), m_virtualTable.get()}, ids, values);
    });
}

void CZKUNPatchRegistry::SetColors(const std::vector<SZKFTGuid>& guids,
                                   const std::vector<ZKSmartZkg::SZKLGZkgClr>& colors) {
    const std::lock_guard<std::mutex> lock(m_lock);
    WriteRegistered(guids, colors, [this](const auto& ids, const auto& values) {
        CZKUNPatchTable::SetColors({m_meshTable.get(), m_virtualTable.get()}, ids, values);
    });
}

// The tables keep the opposite sense: visible true, false is written as hidden false, true.
void CZKUNPatchRegistry::SetVisible(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& visible) {
    const std::lock_guard<std::mutex> lock(m_lock);
    WriteRegistered(guids, Negated(visible), [this](const auto& ids, const auto& hidden) {
        ForEachTable([&](CZKUNPatchTable& table) { table.SetHidden(ids, hidden); });
    });
}

// Stored negated like the visibility, so a true flag reaches the tables as false.
void CZKUNPatchRegistry::SetFlag(const std::vector<SZKFTGuid>& guids, const std::vector<bool>& flags) {
    const std::lock_guard<std::mutex> lock(m_lock);
    WriteRegistered(guids, Negated(flags), [this](const auto& ids, const auto& negated) {
        ForEachTable([&](CZKUNPatchTable& table) { table.SetFlag(ids, negated); });
    });
}

// Touches only the mesh table's material. Switching off resets the transparency mode alone; the
// two-sided setting and the blend factors stay as they were last set.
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
    // A source alpha of 0.25 gives a quarter of the patch colour and three quarters of what lies
    // behind it.
    material->setBlendFunc(Unigine::Material::BLEND_SRC_ALPHA, Unigine::Material::BLEND_ONE_MINUS_SRC_ALPHA);
}

// Takes ids directly and so bypasses WriteRegistered; the single value is repeated because the
// table expects one flag per id.
void CZKUNPatchRegistry::SetHighlight(const std::vector<std::int32_t>& ids, bool on) {
    const std::lock_guard<std::mutex> lock(m_lock);
    const std::vector<bool> flags(ids.size(), on);
    ForEachTable([&](CZKUNPatchTable& table) { table.SetHighlight(ids, flags); });
}

// Returns a copy, as a reference into m_guids could not be relied on once the lock is released.
ZKSmartFormat::SZKFTGuid CZKUNPatchRegistry::GetGuid(std::int32_t id) {
    const std::lock_guard<std::mutex> lock(m_lock);
    const SZKFTGuid* guid = FindGuid(id);
    return guid ? *guid : SZKFTGuid();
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
    if (m_ids.empty()) return SZKFTGuid();
    std::vector<std::int32_t> ids;
    PickPatchIdsAtScreen(x, y, {m_meshTable.get(), m_virtualTable.get()}, ids);
    // Ids whose GUID has been removed give null in FindGuid and are passed over, so a later id in
    // the list can still win.
    for (const std::int32_t id : ids) {
        if (id == kNoPatchId) continue;
        if (const SZKFTGuid* guid = FindGuid(id)) return *guid;
    }
    return SZKFTGuid();
}

void CZKUNPatchRegistry::SelectInView(std::set<SZKFTGuid>& guids, const Unigine::Ptr<Unigine::Mesh>& mesh,
                                      const CZKIMMatrix4& projection, const CZKIMMatrix4& modelview) {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (!m_meshTable || !mesh) return;
    std::vector<std::int32_t> ids;
    // The compute call takes the model-view first, the reverse of this method's own order. Both
    // matrices have one type, so the compiler would not notice a swap.
    m_meshTable->SelectIdsByCompute(mesh, modelview, projection, ids);
    for (const std::int32_t id : ids)
        if (const SZKFTGuid* guid = FindGuid(id)) guids.insert(*guid);
}

}  // namespace ZKSmartUnigine
