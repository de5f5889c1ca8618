#pragma once

#include "framework/kernel/IMgrObject.h"
#include "plugins/biz/IBizSceneMgr.h"

namespace BIZHUB {

// "BIZSCENEMGR": holds the selector (from PostInit), the region actor and the
// manipulator manager (both made on request).
class CBizSceneMgr : public IBizSceneMgr, public QORA::IMgrObject {
public:
    ~CBizSceneMgr() override;

    std::shared_ptr<ISceneSelector> GetSceneSelector() override;
    std::shared_ptr<ISceneManipulatorMgr> GetManipulatorMgr(bool create) override;
    std::shared_ptr<IRegionActor> GetRegionActor() override;

    QString GetName() const override;
    bool PostInit() override;
    bool UnInit() override;

private:
    std::shared_ptr<ISceneSelector> m_selector;
    std::shared_ptr<IRegionActor> m_regionActor;
    std::shared_ptr<ISceneManipulatorMgr> m_manipulatorMgr;
};

}  // namespace BIZHUB
