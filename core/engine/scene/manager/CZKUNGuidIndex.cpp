/*
 * Holds a map from GUID to registry key to object; Change moves one key between GUID sets, and
 * Find reads the inner map in key order.
 */
#include "core/engine/scene/manager/CZKUNGuidIndex.h"

namespace ZKSmartUnigine {

void CZKUNGuidIndex::Change(const ZKSmartFormat::SZKFTGuid& key, IZKUNSceneObject* object, const GuidSet& before,
                            const GuidSet& after) {
    for (const ZKSmartFormat::SZKFTGuid& guid : before) {
        if (after.count(guid)) continue;
        const auto found = m_objects.find(guid);
        if (found == m_objects.end()) continue;
        found->second.erase(key);
        if (found->second.empty()) m_objects.erase(found);
    }
    // GUIDs in both sets are written again too, so a new object under an old key replaces the
    // earlier pointer.
    for (const ZKSmartFormat::SZKFTGuid& guid : after) m_objects[guid][key] = object;
}

void CZKUNGuidIndex::Find(const ZKSmartFormat::SZKFTGuid& guid, std::vector<IZKUNSceneObject*>& objects) const {
    const auto found = m_objects.find(guid);
    if (found == m_objects.end()) return;
    for (const auto& [key, object] : found->second) objects.push_back(object);
}

}  // namespace ZKSmartUnigine
