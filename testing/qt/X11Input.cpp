/*
 * Feeds synthetic pointer and key events to the X server. Each public call opens a connection of
 * its own, queues its events there, and uses XSync to have the server process them before the
 * connection closes. The clicks and the drag then also wait for the pointer to be free, so that
 * keys typed next do not overtake them.
 */
#include "testing/qt/X11Input.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <memory>

#include <unistd.h>

namespace x11input {

namespace {

struct CloseInputDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using InputDisplay = std::unique_ptr<Display, CloseInputDisplay>;

InputDisplay openWithXTest() {
    // A null name means the display in DISPLAY. A server without XTEST yields the same null result
    // as one that cannot be reached.
    InputDisplay display(XOpenDisplay(nullptr));
    int event = 0, error = 0, major = 0, minor = 0;
    if (display && !XTestQueryExtension(display.get(), &event, &error, &major, &minor)) display.reset();
    return display;
}

void pressKeysym(Display* display, KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    // Level 0 is what the key gives without Shift. For "A" the key's level 0 is "a", which
    // differs, so Shift is held; for "a" it matches and Shift stays up. The keysym must be on the
    // current keyboard layout.
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
}

// Waits until no client holds the pointer. A window manager that focuses on a click grabs the
// button and holds the pointer's events back until it lets the click through; keys typed meanwhile
// would reach the window before the click that was to move the focus. Bounded by 10 s.
void waitForPointerReleased(Display* display) {
    const Window root = DefaultRootWindow(display);
    for (int tries = 0; tries < 10000; ++tries) {
        // A grab succeeds only while no other client holds the pointer, so success is the sign
        // awaited. It is given back at once, and the sync makes sure the server has done so before
        // the caller goes on.
        if (XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) ==
            GrabSuccess) {
            XUngrabPointer(display, CurrentTime);
            XSync(display, False);
            return;
        }
        usleep(1000);
    }
}

}  // namespace

bool move(const QPoint& screenPoint) {
    const InputDisplay display = openWithXTest();
    if (!display) return false;
    XTestFakeMotionEvent(display.get(), -1, screenPoint.x(), screenPoint.y(), CurrentTime);
    XSync(display.get(), False);
    return true;
}

bool click(const QPoint& screenPoint) {
    const InputDisplay display = openWithXTest();
    if (!display) return false;
    // Screen -1 stands for the screen the pointer is on.
    XTestFakeMotionEvent(display.get(), -1, screenPoint.x(), screenPoint.y(), CurrentTime);
    XTestFakeButtonEvent(display.get(), Button1, True, CurrentTime);
    XTestFakeButtonEvent(display.get(), Button1, False, CurrentTime);
    XSync(display.get(), False);
    waitForPointerReleased(display.get());
    return true;
}

bool doubleClick(const QPoint& screenPoint) {
    const InputDisplay display = openWithXTest();
    if (!display) return false;
    XTestFakeMotionEvent(display.get(), -1, screenPoint.x(), screenPoint.y(), CurrentTime);
    // Both clicks are queued before the one sync, with no wait between them.
    for (int press = 0; press < 2; ++press) {
        XTestFakeButtonEvent(display.get(), Button1, True, CurrentTime);
        XTestFakeButtonEvent(display.get(), Button1, False, CurrentTime);
    }
    XSync(display.get(), False);
    waitForPointerReleased(display.get());
    return true;
}

bool drag(const QPoint& from, const QPoint& to, int steps) {
    const InputDisplay display = openWithXTest();
    // Fewer than one step would leave the pointer at the start, and the button would be released
    // there.
    if (!display || steps < 1) return false;
    // The program sees the pointer arrive (and hover what lies there) before the press.
    XTestFakeMotionEvent(display.get(), -1, from.x(), from.y(), CurrentTime);
    XSync(display.get(), False);
    usleep(200000);
    XTestFakeButtonEvent(display.get(), Button1, True, CurrentTime);
    XSync(display.get(), False);
    usleep(100000);
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing makes the last step land exactly on the target: from x 100
        // to 200 in 10 steps, step 1 gives 110 and step 10 gives 200.
        const QPoint at = from + (to - from) * step / steps;
        // A pause between the moves, so that the program sees each one and not only their sum.
        usleep(30000);
        XTestFakeMotionEvent(display.get(), -1, at.x(), at.y(), CurrentTime);
        XSync(display.get(), False);
    }
    usleep(30000);
    XTestFakeButtonEvent(display.get(), Button1, False, CurrentTime);
    XSync(display.get(), False);
    waitForPointerReleased(display.get());
    return true;
}

bool type(const QString& text) {
    const InputDisplay display = openWithXTest();
    if (!display) return false;
    // For Latin-1 characters the keysym equals the character code, so 'A' (0x41) can be passed on
    // as it is.
    for (const QChar character : text) pressKeysym(display.get(), character.unicode());
    XSync(display.get(), False);
    return true;
}

bool key(const char* keyName) {
    const KeySym keysym = XStringToKeysym(keyName);
    const InputDisplay display = openWithXTest();
    // An unknown key name gives NoSymbol and is turned away before any event is sent.
    if (!display || keysym == NoSymbol) return false;
    pressKeysym(display.get(), keysym);
    XSync(display.get(), False);
    return true;
}

bool keyWith(const char* modifierName, const char* keyName) {
    const KeySym modifier = XStringToKeysym(modifierName);
    const KeySym keysym = XStringToKeysym(keyName);
    const InputDisplay display = openWithXTest();
    if (!display || modifier == NoSymbol || keysym == NoSymbol) return false;
    const KeyCode held = XKeysymToKeycode(display.get(), modifier);
    XTestFakeKeyEvent(display.get(), held, True, CurrentTime);
    pressKeysym(display.get(), keysym);
    // Released after the key, so that the modifier covers the whole stroke and is not left held
    // for later input.
    XTestFakeKeyEvent(display.get(), held, False, CurrentTime);
    XSync(display.get(), False);
    return true;
}

}  // namespace x11input
