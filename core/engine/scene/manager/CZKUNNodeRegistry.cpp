/*
 * Ties engine node ids to scene object GUIDs, and climbs from a node through its parents to the
 * nearest registered one.
 */
#include "core/engine/scene/manager/CZKUNNodeRegistry.h"

namespace ZKSmartUnigine {

void CZKUNNodeRegistry::Add(int nodeId, const ZKSmartFormat::SZKFTGuid& guid, bool attached) {
    m_entries.emplace(nodeId, SZKUNNodeEntry{guid, attached});
}

void CZKUNNodeRegistry::Remove(int nodeId) {
    m_entries.erase(nodeId);
}

const CZKUNNodeRegistry::SZKUNNodeEntry* CZKUNNodeRegistry::Find(int nodeId) const {
    const auto found = m_entries.find(nodeId);
    return found == m_entries.end() ? nullptr : &found->second;
}

Unigine::Ptr<Unigine::Node> CZKUNNodeRegistry::FindRegistered(Unigine::Ptr<Unigine::Node> node,
                                                              const SZKUNNodeEntry*& entry) const {
    // Each failed look-up leaves entry null, so running out of parents returns it null; the
    // initialiser covers an empty start node.
    for (entry = nullptr; node; node = node->getParent())
        if ((entry = Find(node->getID()))) return node;
    return {};
}

}  // namespace ZKSmartUnigine
