#pragma once

// Engine node ids of the scene objects' nodes, each with the GUID of its
// object and whether the object took the node over (attached) or made it.
#include <map>

#include "platform/engine/Node.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {

class CZKUNNodeRegistry {
public:
    struct SZKUNNodeEntry {
        ZKSmartFormat::SZKFTGuid guid;
        bool attached = false;
    };

    // An id already registered keeps its first entry.
    void Add(int nodeId, const ZKSmartFormat::SZKFTGuid& guid, bool attached);
    void Remove(int nodeId);
    void Clear() { m_entries.clear(); }
    bool IsEmpty() const { return m_entries.empty(); }
    // Null for an id that is not registered.
    const SZKUNNodeEntry* Find(int nodeId) const;
    // The node itself or its nearest ancestor that is registered, with its
    // entry; empty (entry null) when there is none.
    Unigine::Ptr<Unigine::Node> FindRegistered(Unigine::Ptr<Unigine::Node> node, const SZKUNNodeEntry*& entry) const;

private:
    std::map<int, SZKUNNodeEntry> m_entries;
};

}  // namespace ZKSmartUnigine
