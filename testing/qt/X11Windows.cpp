/*
 * Looks at and talks to windows of other processes through Xlib. Each public function opens its
 * own connection to the display in DISPLAY and closes it on return, so callers hold plain window
 * ids and no Xlib state. Windows are matched to a process by the _NET_WM_PID property they carry,
 * searched for from the root downwards.
 */
#include "testing/qt/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>

namespace x11windows {

namespace {

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

// Leaves pid untouched and returns false when the window has no such property or it is not a
// single 32-bit cardinal.
bool pidOf(Display* display, Window window, long long& pid) {
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success)
        return false;
    const bool found = data && type == XA_CARDINAL && format == 32 && count == 1;
    // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits, hence the
    // unsigned long.
    if (found) pid = static_cast<long long>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return found;
}

// The process's viewable windows among the window and its descendants down to `depth` levels: a
// window manager's frames hold the clients one or two levels down.
void collectOfProcess(Display* display, Window window, long long pid, int depth, std::vector<unsigned long>& found) {
    XWindowAttributes attributes;
    // A window that is not viewable ends the search here, since its descendants cannot be viewable
    // either.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return;
    long long owner = 0;
    // A window with a process id ends the descent, whoever owns it: a client's inner windows are
    // not listed beside its top one.
    if (pidOf(display, window, owner)) {
        if (owner == pid) found.push_back(window);
        return;
    }
    if (depth == 0) return;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return;
    for (unsigned int i = 0; i < count; ++i) collectOfProcess(display, children[i], pid, depth - 1, found);
    if (children) XFree(children);
}

}  // namespace

std::vector<unsigned long> ofProcess(long long pid) {
    std::vector<unsigned long> found;
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count)) return found;
    // The root's children start with depth 2, so the search reaches them, their children and their
    // grandchildren.
    for (unsigned int i = 0; i < count; ++i) collectOfProcess(display.get(), children[i], pid, 2, found);
    if (children) XFree(children);
    return found;
}

QRect geometry(unsigned long window) {
    const DisplayPtr display(XOpenDisplay(nullptr));
    XWindowAttributes attributes;
    if (!display || !XGetWindowAttributes(display.get(), window, &attributes)) return {};
    // On the screen, also inside a window manager's frame.
    int x = 0, y = 0;
    Window child = 0;
    // Translates the window's own corner (0, 0) into root coordinates; the position in attributes
    // is relative to the parent, which may be a frame. Position and size leave the frame out.
    if (!XTranslateCoordinates(display.get(), window, attributes.root, 0, 0, &x, &y, &child)) return {};
    return QRect(x, y, attributes.width, attributes.height);
}

bool windowManagerRuns() {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return false;
    // A window manager that follows the EWMH convention sets this property on the root window,
    // naming a window of its own.
    const Atom check = XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display.get(), DefaultRootWindow(display.get()), check, 0, 1, False,
                                         XA_WINDOW, &type, &format, &count, &after, &data) == Success;
    const bool found = read && data && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

bool askToClose(unsigned long window) {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. True means that the request was sent, not that the window closed; the program
    // decides that.
    const bool sent = XSendEvent(display.get(), window, False, NoEventMask, &event) != 0;
    XFlush(display.get());
    return sent;
}

// Returns 0 without a display. The result need not be a real window: X also reports None (0) or
// PointerRoot (1) as the focus.
unsigned long focused() {
    const DisplayPtr display(XOpenDisplay(nullptr));
    if (!display) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display.get(), &focus, &revert);
    return focus;
}

}  // namespace x11windows
