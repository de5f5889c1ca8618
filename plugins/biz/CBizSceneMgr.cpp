/*
 * Hands out three shared scene services and drops them on shutdown. The selector is made in
 * PostInit, while the other two are made on request and then reused.
 */
#include "plugins/biz/CBizSceneMgr.h"

#include "plugins/biz/BizNames.h"
#include "plugins/biz/CManipulatorMgr.h"
#include "plugins/biz/CRegionActor.h"
#include "plugins/biz/CSceneSelector.h"

namespace BIZHUB {

CBizSceneMgr::~CBizSceneMgr() {
    m_manipulatorMgr.reset();
    m_regionActor.reset();
    m_selector.reset();
}

std::shared_ptr<ISceneSelector> CBizSceneMgr::GetSceneSelector() {
    return m_selector;
}

std::shared_ptr<ISceneManipulatorMgr> CBizSceneMgr::GetManipulatorMgr(bool create) {
    // With create false this only looks: the result is null until a caller has asked with true.
    if (create && !m_manipulatorMgr) m_manipulatorMgr = std::make_shared<CManipulatorMgr>();
    return m_manipulatorMgr;
}

std::shared_ptr<IRegionActor> CBizSceneMgr::GetRegionActor() {
    if (!m_regionActor) m_regionActor = std::make_shared<CRegionActor>();
    return m_regionActor;
}

QString CBizSceneMgr::GetName() const {
    return QString::fromLatin1(kBizSceneMgrName);
}

bool CBizSceneMgr::PostInit() {
    m_selector = std::make_shared<CSceneSelector>();
    return true;
}

bool CBizSceneMgr::UnInit() {
    // Only the manager's own references go; an object lives on while a caller still holds its
    // pointer.
    m_regionActor.reset();
    m_manipulatorMgr.reset();
    m_selector.reset();
    return true;
}

}  // namespace BIZHUB
