#pragma once

#include <QRect>

#include <vector>

// The top-level windows of the X server named by DISPLAY as a window manager
// sees them, for tests of programs whose windows live in another process.
namespace x11windows {

// The mapped top-level windows that the process made (by their _NET_WM_PID), also inside a window
// manager's frames.
std::vector<unsigned long> ofProcess(long long pid);
// The window's rectangle on the screen (inside a window manager's frame too); empty when it is gone.
QRect geometry(unsigned long window);
// Asks the window to close as a window manager does when its close button is
// pressed (WM_DELETE_WINDOW); false when the request could not be sent.
bool askToClose(unsigned long window);
// Whether a window manager runs on the display (it names itself on the root window).
bool windowManagerRuns();
// The window that has the keyboard focus; 0 when none has it, 1 when it follows the pointer.
unsigned long focused();

}  // namespace x11windows
