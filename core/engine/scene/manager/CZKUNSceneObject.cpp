/*
 * Holds the identity of a scene object: its own GUID is fixed by the constructor, while its GUID
 * set is replaced whole by each SetGuidSet.
 */
#include "core/engine/scene/manager/CZKUNSceneObject.h"

namespace ZKSmartUnigine {

CZKUNSceneObject::CZKUNSceneObject(const ZKSmartFormat::SZKFTGuid& guid, IZKUNSceneManager* sceneMgr,
                                   IZKUNContext* context)
    : m_guid(guid), m_context(context), m_sceneMgr(sceneMgr) {}

ZKSmartFormat::SZKFTGuid CZKUNSceneObject::GetGuid() {
    return m_guid;
}

void CZKUNSceneObject::SetGuidSet(const std::set<ZKSmartFormat::SZKFTGuid>& guids) {
    m_guidSet = guids;
}

}  // namespace ZKSmartUnigine
