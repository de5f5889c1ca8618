#pragma once

#include <memory>

namespace BIZHUB {

class IRegionActor;
class ISceneManipulatorMgr;
class ISceneSelector;

// The scene services of the tab: the one component selection, the gizmos on
// it and the region picker. Callers keep the copies only while they use them.
class IBizSceneMgr {
public:
    // Empty before the manager started and after it stopped.
    virtual std::shared_ptr<ISceneSelector> GetSceneSelector() = 0;
    // Made on the first request with create; empty without one.
    virtual std::shared_ptr<ISceneManipulatorMgr> GetManipulatorMgr(bool create) = 0;
    // Made on the first request.
    virtual std::shared_ptr<IRegionActor> GetRegionActor() = 0;
    virtual ~IBizSceneMgr() = default;
};

}  // namespace BIZHUB
