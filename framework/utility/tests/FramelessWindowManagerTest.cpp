// The frameless window where a window manager moves windows: Qt hands it a
// move as soon as the window asks, and the pointer is the manager's from then
// on, so the window must tell a click from a drag before it asks.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <memory>

#include "framework/utility/tests/TitledWindow.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtTestApp.h"

// Last: Xlib's macros would clash with the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A window manager that moves windows, as far as a client can tell: while it
// lives, the root window lists _NET_WM_MOVERESIZE, and it counts the move
// requests clients send it (the pointer would be its own from then on).
class MovingWindowManager {
public:
    MovingWindowManager() : m_display(XOpenDisplay(nullptr)) {
        if (!m_display) return;
        m_moveResize = XInternAtom(m_display, "_NET_WM_MOVERESIZE", False);
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XChangeProperty(m_display, DefaultRootWindow(m_display), Supported(), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&m_moveResize), 1);
        XFlush(m_display);
    }
    ~MovingWindowManager() {
        if (!m_display) return;
        XDeleteProperty(m_display, DefaultRootWindow(m_display), Supported());
        XCloseDisplay(m_display);
    }
    bool running() const { return m_display != nullptr; }
    // The move requests (not resizes) that came in so far.
    int moves() {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == m_moveResize &&
                event.xclient.data.l[2] == kMoveAction)
                ++m_moves;
        }
        return m_moves;
    }

private:
    static constexpr long kMoveAction = 8;  // _NET_WM_MOVERESIZE_MOVE

    Atom Supported() const { return XInternAtom(m_display, "_NET_SUPPORTED", False); }

    Display* m_display;
    Atom m_moveResize = 0;
    int m_moves = 0;
};

XvfbServer* xvfb = nullptr;
MovingWindowManager* manager = nullptr;

// The window where a window manager that moves windows runs from the start.
class FramelessWindowUnderAWindowManager : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb = new XvfbServer;
        std::string reason;
        ASSERT_TRUE(qtTestAppOnXvfb(*xvfb, reason, "640x480x24", [] { manager = new MovingWindowManager; }))
            << reason;
        ASSERT_TRUE(manager->running());
    }
    void SetUp() override {
        window = std::make_unique<TitledWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        handedOver = manager->moves();
    }
    std::unique_ptr<TitledWindow> window;
    int handedOver = 0;
};

TEST_F(FramelessWindowUnderAWindowManager, ADoubleClickOnTheCaptionMaximisesAndHandsNoMoveOver) {
    QWindow* native = window->windowHandle();
    QTest::mouseDClick(native, Qt::LeftButton, Qt::NoModifier, QPoint(90, 15));
    EXPECT_TRUE(waitUntil([this] { return window->isMaximized(); }));
    EXPECT_EQ(manager->moves(), handedOver) << "a click on the caption is no move";
    QTest::mouseDClick(native, Qt::LeftButton, Qt::NoModifier, QPoint(90, 15));
    EXPECT_TRUE(waitUntil([this] { return !window->isMaximized(); }));
}

TEST_F(FramelessWindowUnderAWindowManager, ADragOfTheCaptionIsHandedToTheManagerOnceItLeavesThePress) {
    QWindow* native = window->windowHandle();
    const QPoint press(90, 15);
    QTest::mousePress(native, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(native, press + QPoint(2, 1));
    EXPECT_EQ(manager->moves(), handedOver) << "a move within the drag distance is still a click";
    QTest::mouseMove(native, press + QPoint(30, 20));
    EXPECT_TRUE(waitUntil([&] { return manager->moves() == handedOver + 1; }));
    QTest::mouseRelease(native, Qt::LeftButton, Qt::NoModifier, press + QPoint(30, 20));
    EXPECT_EQ(window->geometry(), QRect(40, 40, 200, 120)) << "the manager moves it, not the window itself";
}

}  // namespace
