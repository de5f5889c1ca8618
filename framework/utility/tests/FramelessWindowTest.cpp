#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

#include "framework/utility/CFramelessWindow.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtTestApp.h"

// Last: Xlib's macros would clash with the names of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace NWUTILITY;

namespace {

XvfbServer* xvfb = nullptr;

// A frameless window painted red, with a 30-pixel title bar holding a label
// that drags and a button that does not.
class Window : public CFramelessWindow {
public:
    Window() {
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        layout->setContentsMargins(0, 0, 0, 0);
        titleBar = new QWidget;
        titleBar->setFixedHeight(30);
        auto* titleLayout = new QHBoxLayout(titleBar);
        titleLayout->setContentsMargins(40, 0, 10, 0);
        label = new QLabel("title");
        button = new QPushButton("x");
        titleLayout->addWidget(label);
        titleLayout->addStretch();
        titleLayout->addWidget(button);
        layout->addWidget(titleBar);
        layout->addStretch();
        setCentralWidget(central);
        QPalette red = palette();
        red.setColor(QPalette::Window, Qt::red);
        setPalette(red);
        setAutoFillBackground(true);
        setTitleBar(titleBar);
        addIgnoreWidget(label);
        addIgnoreWidget(label);
        setGeometry(40, 40, 200, 120);
    }
    using CFramelessWindow::isCaptionAt;
    using CFramelessWindow::resizeEdgesAt;
    using CFramelessWindow::setTitleBar;

    QWidget* titleBar;
    QLabel* label;
    QPushButton* button;
};

QColor screenPixel(int x, int y) { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(x, y); }

class FramelessWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb = new XvfbServer;
        std::string reason;
        ASSERT_TRUE(qtTestAppOnXvfb(*xvfb, reason)) << reason;
    }
    void SetUp() override {
        window = std::make_unique<Window>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Presses at one window position, moves by the offset and releases where
    // the pointer then is (the window may have moved under it).
    void drag(QPoint from, QPoint by) {
        QWindow* native = window->windowHandle();
        const QPoint target = native->mapToGlobal(from + by);
        QTest::mousePress(native, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(native, from + by);
        QTest::mouseRelease(native, Qt::LeftButton, Qt::NoModifier, native->mapFromGlobal(target));
    }
    bool settlesAt(const QRect& geometry) {
        return waitUntil([&] { return window->geometry() == geometry && window->windowHandle()->geometry() == geometry; });
    }
    std::unique_ptr<Window> window;
};

TEST_F(FramelessWindow, DraggingTheRightEdgeWidensTheWindowOnScreen) {
    EXPECT_NE(screenPixel(40 + 230, 100), QColor(Qt::red));
    drag({198, 60}, {50, 0});
    ASSERT_TRUE(settlesAt(QRect(40, 40, 250, 120)));
    EXPECT_TRUE(waitUntil([] { return screenPixel(40 + 230, 100) == QColor(Qt::red); }));
}

TEST_F(FramelessWindow, CornersAndEdgesResizeInTheirDirections) {
    struct Case {
        QPoint press;
        QPoint by;
        QRect geometry;
    };
    const Case cases[] = {
        {{199, 119}, {30, 20}, QRect(40, 40, 230, 140)},  // bottom right
        {{0, 60}, {-20, 0}, QRect(20, 40, 220, 120)},     // left
        {{2, 2}, {10, 10}, QRect(50, 50, 190, 110)},      // top left
        {{100, 118}, {0, -30}, QRect(40, 40, 200, 90)},   // bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press.x() * 1000 + c.press.y());
        window->setGeometry(40, 40, 200, 120);
        ASSERT_TRUE(settlesAt(QRect(40, 40, 200, 120)));
        drag(c.press, c.by);
        EXPECT_TRUE(settlesAt(c.geometry));
    }
}

TEST_F(FramelessWindow, AFixedWidthResizesNeitherSideNorCorner) {
    window->setFixedWidth(200);
    EXPECT_EQ(window->resizeEdgesAt({199, 60}), Qt::Edges());
    EXPECT_EQ(window->resizeEdgesAt({199, 119}), Qt::BottomEdge);
    drag({199, 60}, {40, 0});
    EXPECT_EQ(window->geometry().width(), 200);
}

TEST_F(FramelessWindow, TheBandIsAtLeastOnePixelWide) {
    window->setResizeableAreaWidth(0);
    EXPECT_EQ(window->resizeEdgesAt({199, 60}), Qt::RightEdge);
    EXPECT_EQ(window->resizeEdgesAt({198, 60}), Qt::Edges());
    window->setResizeableAreaWidth();
    EXPECT_EQ(window->resizeEdgesAt({195, 60}), Qt::RightEdge);
    window->setResizeable(false);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->resizeEdgesAt({199, 60}), Qt::Edges());
}

TEST_F(FramelessWindow, TheTitleBarAndItsIgnoredLabelDragButItsButtonClicks) {
    const QPoint onBar(90, 15);
    const QPoint onLabel = window->label->mapTo(window.get(), window->label->rect().center());
    const QPoint onButton = window->button->mapTo(window.get(), window->button->rect().center());
    EXPECT_TRUE(window->isCaptionAt(onBar));
    EXPECT_TRUE(window->isCaptionAt(onLabel));
    EXPECT_FALSE(window->isCaptionAt(onButton));
    EXPECT_FALSE(window->isCaptionAt({120, 60}));

    drag(onBar, {30, 20});
    EXPECT_TRUE(settlesAt(QRect(70, 60, 200, 120)));
    drag(onLabel, {-10, 0});
    EXPECT_TRUE(settlesAt(QRect(60, 60, 200, 120)));

    QSignalSpy clicked(window->button, &QPushButton::clicked);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(window->geometry(), QRect(60, 60, 200, 120));
}

TEST_F(FramelessWindow, ADestroyedTitleBarIsForgotten) {
    delete window->titleBar;
    EXPECT_FALSE(window->isCaptionAt({90, 15}));
}

TEST_F(FramelessWindow, MaximisingAndRestoringKeepsTheApplicationMargins) {
    window->setContentsMargins(3, 4, 5, 6);
    window->showMaximized();
    ASSERT_TRUE(waitUntil([this] { return window->isMaximized(); }));
    EXPECT_EQ(window->resizeEdgesAt({0, 60}), Qt::Edges());
    window->showNormal();
    ASSERT_TRUE(waitUntil([this] { return !window->isMaximized(); }));
    EXPECT_EQ(window->contentsMargins(), QMargins(3, 4, 5, 6));
}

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

// The window where a window manager moves windows.
class FramelessWindowUnderAWindowManager : public FramelessWindow {
protected:
    void SetUp() override {
        FramelessWindow::SetUp();
        ASSERT_TRUE(manager->running());
        // Qt reads the root's list again when it changes; the probe hands the manager one move.
        ASSERT_TRUE(waitUntil([this] { return window->windowHandle()->startSystemMove(); }));
        ASSERT_TRUE(waitUntil([this] { return manager->moves() > 0; }));
        handedOver = manager->moves();
    }
    void TearDown() override {
        manager.reset();
        EXPECT_TRUE(waitUntil([this] { return !window->windowHandle()->startSystemMove(); }));
    }
    std::unique_ptr<MovingWindowManager> manager = std::make_unique<MovingWindowManager>();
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
