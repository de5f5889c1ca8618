#pragma once

class QWidget;

namespace BIZHUB {

// Makes the frame's top-level window transient for the top-level client
// window the owner lies in (the owner's own window, or the window it is
// embedded in), so that a window manager keeps the frame above it whenever it
// raises that window. Does nothing off X11 or before both windows exist.
void KeepFrameAboveOwner(QWidget& frame, const QWidget& owner);

}  // namespace BIZHUB
