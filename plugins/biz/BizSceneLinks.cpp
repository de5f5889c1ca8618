/*
 * Passes selection, manipulator and floor requests on to managers that are looked up at call time.
 * No state is kept between calls, so a manager that is registered later is found by the next call.
 */
#include "plugins/biz/BizSceneLinks.h"

#include <memory>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/IFloorInfoMgr.h"
#include "plugins/biz/ISceneManipulatorMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

void SelectSceneComps(const std::set<std::wstring>& guids) {
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) selector->SelectComps(guids);
}

std::set<std::wstring> SelectedCompsAndGroups() {
    std::set<std::wstring> ids;
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) selector->GetSelectedCompsAndGroups(ids);
    return ids;
}

// The kind is handed on unchecked; true means that a manipulator manager was reached, not that the
// kind is a known one.
bool SetManipulatorKind(int kind) {
    IBizSceneMgr* sceneMgr = FindBizSceneMgr();
    const std::shared_ptr<ISceneManipulatorMgr> manipulators = sceneMgr ? sceneMgr->GetManipulatorMgr(true) : nullptr;
    if (!manipulators) return false;
    manipulators->SetManipulatorType(kind);
    return true;
}

void UpdateManipulators(const std::set<std::wstring>& guids) {
    IBizSceneMgr* sceneMgr = FindBizSceneMgr();
    // Passes false where SetManipulatorKind passes true: moving components must not bring a
    // manipulator manager into being, so without one nothing happens.
    if (const std::shared_ptr<ISceneManipulatorMgr> manipulators = sceneMgr ? sceneMgr->GetManipulatorMgr(false) : nullptr)
        manipulators->UpdateManipulators(guids);
}

bool IsolateCompFloor(const QString& compGuid) {
    auto* floors = FindMgr<FLOORINFO::IFloorInfoMgr>(kFloorInfoMgrName);
    if (!floors) return false;
    floors->IsolateCompFloor(compGuid);
    return true;
}

}  // namespace BIZHUB
