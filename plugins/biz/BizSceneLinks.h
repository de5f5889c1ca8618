#pragma once

#include <QString>

#include <set>
#include <string>

namespace BIZHUB {

// What the project, camera and placement code asks of the scene manager
// "BIZSCENEMGR" (selection, manipulators) and the floor manager
// "FloorInfoMgr". Each does nothing, or answers false or empty, while the
// manager is not registered.

// Makes the components the scene selection (empty: clears it).
void SelectSceneComps(const std::set<std::wstring>& guids);
// The selected components with the groups of the selected components.
std::set<std::wstring> SelectedCompsAndGroups();
// Kind 0 move, 1 rotate, 2 scale, 9999 none; creates the manipulator manager. False without the scene manager.
bool SetManipulatorKind(int kind);
// Lets existing manipulators follow moved components.
void UpdateManipulators(const std::set<std::wstring>& guids);
// Focuses the component's floor; false without the floor manager.
bool IsolateCompFloor(const QString& compGuid);

}  // namespace BIZHUB
