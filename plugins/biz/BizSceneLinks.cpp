// The interfaces of "BIZSCENEMGR" and "FloorInfoMgr" come with those
// managers; until they are bound here every call answers as without them.
#include "plugins/biz/BizSceneLinks.h"

namespace BIZHUB {

void SelectSceneComps(const std::set<std::wstring>& /*guids*/) {}

std::set<std::wstring> SelectedCompsAndGroups() {
    return {};
}

bool SetManipulatorKind(int /*kind*/) {
    return false;
}

void UpdateManipulators(const std::set<std::wstring>& /*guids*/) {}

bool IsolateCompFloor(const QString& /*compGuid*/) {
    return false;
}

}  // namespace BIZHUB
