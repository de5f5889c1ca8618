/*
 * Drives a frameless window with simulated mouse events on a virtual X server and checks where it
 * ends up. Each test shows a new window at 40,40 with a size of 200x120, then drags an edge, a
 * corner or the title bar, or asks resizeEdgesAt and isCaptionAt directly what a point would do.
 * Geometry changes reach the server with a delay, so the tests poll for the result instead of
 * reading it at once.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

#include "framework/utility/CFramelessWindow.h"
#include "framework/utility/tests/TitledWindow.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtTestApp.h"

using namespace NWUTILITY;

namespace {

XvfbServer* xvfb = nullptr;

// Grabs the whole screen, so x and y are screen coordinates and the colour is what was really
// drawn there.
QColor screenPixel(int x, int y) { return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(x, y); }

class FramelessWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        xvfb = new XvfbServer;
        std::string reason;
        ASSERT_TRUE(qtTestAppOnXvfb(*xvfb, reason)) << reason;
    }
    void SetUp() override {
        window = std::make_unique<TitledWindow>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Presses at one window position, moves by the offset and releases where
    // the pointer then is (the window may have moved under it).
    void drag(QPoint from, QPoint by) {
        QWindow* native = window->windowHandle();
        // Fixed in screen coordinates before the press. Dragging the caption from (90,15) by
        // (30,20) aims at 160,75; once the window has moved to 70,60 that is (90,15) again, and
        // releasing at (120,35) would be a further move.
        const QPoint target = native->mapToGlobal(from + by);
        QTest::mousePress(native, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(native, from + by);
        QTest::mouseRelease(native, Qt::LeftButton, Qt::NoModifier, native->mapFromGlobal(target));
    }
    bool settlesAt(const QRect& geometry) {
        // The widget and its native window must both report the geometry, as one can be ahead of
        // the other.
        return waitUntil([&] { return window->geometry() == geometry && window->windowHandle()->geometry() == geometry; });
    }
    std::unique_ptr<TitledWindow> window;
};

TEST_F(FramelessWindow, DraggingTheRightEdgeWidensTheWindowOnScreen) {
    // The window covers x 40 to 239 at first, so 270 lies outside it; widened to 250 it reaches
    // 289 and paints that pixel.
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
    // The edge opposite the dragged one stays put: pulling the left edge by -20 moves x to 20 and
    // widens to 220, so the right side remains at 240.
    const Case cases[] = {
        {{199, 119}, {30, 20}, QRect(40, 40, 230, 140)},  // bottom right
        {{0, 60}, {-20, 0}, QRect(20, 40, 220, 120)},     // left
        {{2, 2}, {10, 10}, QRect(50, 50, 190, 110)},      // top left
        {{100, 118}, {0, -30}, QRect(40, 40, 200, 90)},   // bottom
    };
    for (const Case& c : cases) {
        // Packs the press position into one number: 199,119 shows as 199119.
        SCOPED_TRACE(c.press.x() * 1000 + c.press.y());
        window->setGeometry(40, 40, 200, 120);
        // The cases share one window, and a press sent before it has settled would hit another
        // edge or none.
        ASSERT_TRUE(settlesAt(QRect(40, 40, 200, 120)));
        drag(c.press, c.by);
        EXPECT_TRUE(settlesAt(c.geometry));
    }
}

TEST_F(FramelessWindow, AFixedWidthResizesNeitherSideNorCorner) {
    window->setFixedWidth(200);
    EXPECT_EQ(window->resizeEdgesAt({199, 60}), Qt::Edges());
    // At the corner only the edge that can still move is left.
    EXPECT_EQ(window->resizeEdgesAt({199, 119}), Qt::BottomEdge);
    drag({199, 60}, {40, 0});
    EXPECT_EQ(window->geometry().width(), 200);
}

TEST_F(FramelessWindow, TheBandIsAtLeastOnePixelWide) {
    // 0 counts as 1: in a width of 200, x 199 is in the band and 198 is not.
    window->setResizeableAreaWidth(0);
    EXPECT_EQ(window->resizeEdgesAt({199, 60}), Qt::RightEdge);
    EXPECT_EQ(window->resizeEdgesAt({198, 60}), Qt::Edges());
    // The default band is at least 5 pixels wide, as it reaches from 199 to 195.
    window->setResizeableAreaWidth();
    EXPECT_EQ(window->resizeEdgesAt({195, 60}), Qt::RightEdge);
    window->setResizeable(false);
    // Qt hides a widget when its window flags change, so the switch must leave the window shown.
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
    // Positions are relative to the window, so the label's still fits after the first move; the
    // drag starts from 70,60 and ends at 60,60.
    drag(onLabel, {-10, 0});
    EXPECT_TRUE(settlesAt(QRect(60, 60, 200, 120)));

    QSignalSpy clicked(window->button, &QPushButton::clicked);
    // The press has to reach the button and start no move.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, onButton);
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(window->geometry(), QRect(60, 60, 200, 120));
}

TEST_F(FramelessWindow, ADestroyedTitleBarIsForgotten) {
    // Qt takes a deleted child out of its parent, so the window will not delete it again; the
    // window's own reference to the bar must be dropped too, or the next line reads freed memory.
    delete window->titleBar;
    EXPECT_FALSE(window->isCaptionAt({90, 15}));
}

TEST_F(FramelessWindow, MaximisingAndRestoringKeepsTheApplicationMargins) {
    window->setContentsMargins(3, 4, 5, 6);
    window->showMaximized();
    ASSERT_TRUE(waitUntil([this] { return window->isMaximized(); }));
    // A maximised window offers no edge to resize.
    EXPECT_EQ(window->resizeEdgesAt({0, 60}), Qt::Edges());
    window->showNormal();
    ASSERT_TRUE(waitUntil([this] { return !window->isMaximized(); }));
    // Margins set by the application must come back unchanged after the round trip.
    EXPECT_EQ(window->contentsMargins(), QMargins(3, 4, 5, 6));
}

}  // namespace
