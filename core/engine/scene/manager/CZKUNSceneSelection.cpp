// The selection set and its highlight: boards through their flags, patch
// instances through the patch tables, objects through their own highlight.
#include "core/engine/scene/manager/CZKUNSceneManager.h"

namespace ZKSmartUnigine {

namespace {

// The GUIDs of one selection change, sorted by how they are shown.
struct SZKUNSelectionChange {
    // Collected first so that the board and patch tables get one SetHighlight call per change
    // instead of one per GUID.
    std::vector<ZKSmartFormat::SZKFTGuid> boards;
    std::vector<std::int32_t> patchIds;
};

}  // namespace

std::set<ZKSmartFormat::SZKFTGuid> CZKUNSceneManager::GetSelection() {
    return m_selection;
}

// The first match decides: board, then patch instance, then objects. Deselect tests in the same
// order, so a GUID loses its highlight along the path that set it; change both together.
void CZKUNSceneManager::Select(const std::set<SZKFTGuid>& guids) {
    SZKUNSelectionChange change;
    for (const SZKFTGuid& guid : guids) {
        if (m_boards.Contains(guid)) {
            m_selection.insert(guid);
            change.boards.push_back(guid);
            continue;
        }
        const std::int32_t patch = m_patches.GetId(guid);
        if (patch != kNoPatchId) {
            m_selection.insert(guid);
            change.patchIds.push_back(patch);
            continue;
        }
        std::vector<IZKUNSceneObject*> objects;
        FindObjectsOfGuid(guid, objects);
        if (objects.empty()) continue;
        m_selection.insert(guid);
        // One GUID can stand for several objects. The cast is unchecked and relies on the index
        // holding only CZKUNSceneObject instances.
        for (IZKUNSceneObject* object : objects) static_cast<CZKUNSceneObject*>(object)->Highlight(guid);
    }
    if (!change.boards.empty()) m_boards.SetHighlight(change.boards, true);
    if (!change.patchIds.empty()) m_patches.SetHighlight(change.patchIds, true);
}

void CZKUNSceneManager::Deselect(const std::set<SZKFTGuid>& guids) {
    SZKUNSelectionChange change;
    for (const SZKFTGuid& guid : guids) {
        // Erasing first lets a GUID leave the selection even if its board, patch or objects are
        // gone; one that was not selected is skipped.
        if (!m_selection.erase(guid)) continue;
        if (m_boards.Contains(guid)) {
            change.boards.push_back(guid);
            continue;
        }
        const std::int32_t patch = m_patches.GetId(guid);
        if (patch != kNoPatchId) {
            change.patchIds.push_back(patch);
            continue;
        }
        std::vector<IZKUNSceneObject*> objects;
        FindObjectsOfGuid(guid, objects);
        for (IZKUNSceneObject* object : objects) static_cast<CZKUNSceneObject*>(object)->Unhighlight(guid);
    }
    if (!change.boards.empty()) m_boards.SetHighlight(change.boards, false);
    if (!change.patchIds.empty()) m_patches.SetHighlight(change.patchIds, false);
}

void CZKUNSceneManager::ClearSelection() {
    // Deselect erases from m_selection while it walks its argument, so passing the member itself
    // would invalidate the iterator in use.
    const std::set<SZKFTGuid> selection = m_selection;
    Deselect(selection);
}

void CZKUNSceneManager::FindObjectsOfGuid(const SZKFTGuid& guid, std::vector<IZKUNSceneObject*>& objects) {
    m_guidIndex.Find(guid, objects);
}

// Reindexes only the object registered under its own GUID; a different object with that GUID
// changes nothing. The index gets the current and the new set, so the call belongs before the
// object replaces its set.
void CZKUNSceneManager::ChangeGuidSet(CZKUNSceneObject& object, const std::set<SZKFTGuid>& guids) {
    const SZKFTGuid key = object.GetGuid();
    const auto found = m_objects.find(key);
    if (found == m_objects.end() || found->second.get() != &object) return;
    m_guidIndex.Change(key, &object, object.GetGuidSetRef(), guids);
}

}  // namespace ZKSmartUnigine
