/*
 * Talks to the X server directly about window relations and positions that Qt does not track. Both
 * entry points begin with XDisplay, whose null off the xcb platform turns them into no-ops, and
 * both need native windows that already exist. They use internalWinId, which does not create one.
 */
#include "plugins/biz/FrameStacking.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace BIZHUB {

namespace {

Display* XDisplay() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<Display*>(native->nativeResourceForIntegration("display")) : nullptr;
}

bool HasProperty(Display* display, Window window, Atom property) {
    int count = 0;
    Atom* properties = XListProperties(display, window, &count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) found = properties[i] == property;
    if (properties) XFree(properties);
    return found;
}

// The outermost ancestor a window manager manages (it carries WM_STATE); the
// child of the root without a window manager. 0 when the window is gone.
Window TopClient(Display* display, Window window) {
    // Asks only for an existing atom: None means no client has used WM_STATE yet, and the walk
    // then ends at the child of the root.
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    Window client = 0;
    for (Window current = window;;) {
        // The walk goes on after a match, so an outer managed window replaces an embedded one.
        if (wmState != None && HasProperty(display, current, wmState)) client = current;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return 0;
        // Only the parent is wanted, but Xlib allocates the child list and the caller must free
        // it.
        if (children) XFree(children);
        if (parent == 0 || parent == root) return client ? client : current;
        current = parent;
    }
}

}  // namespace

void KeepFrameAboveOwner(QWidget& frame, const QWidget& owner) {
    Display* display = XDisplay();
    if (!display || !frame.isWindow() || !frame.internalWinId() || !owner.window()->internalWinId()) return;
    const Window frameWindow = Window(frame.internalWinId());
    const Window ownerClient = TopClient(display, Window(owner.window()->internalWinId()));
    // A window must not be made transient for itself, as would happen if the owner lies in the
    // frame.
    if (ownerClient == 0 || ownerClient == frameWindow) return;
    Window current = 0;
    // An unchanged hint is not set again, so repeated calls cause no property change.
    if (XGetTransientForHint(display, frameWindow, &current) && current == ownerClient) return;
    XSetTransientForHint(display, frameWindow, ownerClient);
    // Xlib buffers requests; flushing sends the hint now.
    XFlush(display);
}

void SyncScreenPosition(QWidget& window) {
    Display* display = XDisplay();
    QWindow* handle = window.windowHandle();
    if (!display || !handle || !window.isWindow() || !window.internalWinId()) return;
    int x = 0;
    int y = 0;
    Window child = 0;
    // Maps the window's own corner (0, 0) to root coordinates.
    if (!XTranslateCoordinates(display, Window(window.internalWinId()), DefaultRootWindow(display), 0, 0, &x, &y,
                               &child))
        return;
    const QRect known = handle->geometry();
    if (known.topLeft() == QPoint(x, y)) return;
    // Synchronous delivery handles the change before the call returns, so positions mapped right
    // afterwards use the new place. The size is kept, as only the position was asked for.
    QWindowSystemInterface::handleGeometryChange<QWindowSystemInterface::SynchronousDelivery>(
        handle, QRect(QPoint(x, y), known.size()));
}

}  // namespace BIZHUB
