#pragma once

// The scene objects whose GUID set holds a GUID, kept by the scene manager as
// objects enter and leave its registry and as their GUID sets change. Not
// locked: it runs on the engine thread with the registry.
#include <map>
#include <set>
#include <vector>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {

class IZKUNSceneObject;

class CZKUNGuidIndex {
public:
    using GuidSet = std::set<ZKSmartFormat::SZKFTGuid>;

    // The object registered under key now stands for the GUIDs of after
    // instead of those of before.
    void Change(const ZKSmartFormat::SZKFTGuid& key, IZKUNSceneObject* object, const GuidSet& before,
                const GuidSet& after);
    // Appends the objects of the GUID in the order of their registry keys.
    void Find(const ZKSmartFormat::SZKFTGuid& guid, std::vector<IZKUNSceneObject*>& objects) const;
    void Clear() { m_objects.clear(); }

private:
    std::map<ZKSmartFormat::SZKFTGuid, std::map<ZKSmartFormat::SZKFTGuid, IZKUNSceneObject*>> m_objects;
};

}  // namespace ZKSmartUnigine
