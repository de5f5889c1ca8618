#pragma once

// Keyboard focus for the home window when it comes back in front of a tab.
class QWindow;

namespace HalvoEditor {

// Asks for the window's activation as of now. On X the request carries the
// server's present time, so that it is not older than the focus the tab's
// windows took (the server ignores focus requests older than the last change).
void ActivateNow(QWindow* window);

}  // namespace HalvoEditor
