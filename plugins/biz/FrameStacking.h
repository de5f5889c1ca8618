#pragma once

class QWidget;

namespace BIZHUB {

// Makes the frame's top-level window transient for the top-level client
// window the owner lies in (the owner's own window, or the window it is
// embedded in), so that a window manager keeps the frame above it whenever it
// raises that window. Does nothing off X11 or before both windows exist.
void KeepFrameAboveOwner(QWidget& frame, const QWidget& owner);

// Qt learns nothing of a top-level window that another client reparents into its own window (the home
// page embedding the tab) or moves with its window: tells Qt where the window lies on the screen now,
// so that positions mapped through it are true. Does nothing off X11.
void SyncScreenPosition(QWidget& window);

}  // namespace BIZHUB
