/*
 * Declares a scene object that keeps one fixed GUID of its own apart from a replaceable set of
 * GUIDs.
 */
#pragma once

#include <set>

#include "core/engine/scene/manager/IZKUNSceneObject.h"

namespace ZKSmartUnigine {

class IZKUNContext;
class IZKUNSceneManager;

// Made only by the scene manager, one per object GUID.
class CZKUNSceneObject : public IZKUNSceneObject {
public:
    CZKUNSceneObject(const ZKSmartFormat::SZKFTGuid& guid, IZKUNSceneManager* sceneMgr, IZKUNContext* context);

    ZKSmartFormat::SZKFTGuid GetGuid() override;
    void SetGuidSet(const std::set<ZKSmartFormat::SZKFTGuid>& guids) override;

    // Refers to the live member, so a later SetGuidSet changes what the caller sees; copy the set
    // to keep it.
    const std::set<ZKSmartFormat::SZKFTGuid>& GetGuidSetRef() const { return m_guidSet; }

private:
    const ZKSmartFormat::SZKFTGuid m_guid;
    IZKUNContext* m_context;
    IZKUNSceneManager* m_sceneMgr;
    std::set<ZKSmartFormat::SZKFTGuid> m_guidSet;
};

}  // namespace ZKSmartUnigine
