// The business main window as a user meets it on a virtual X server: the
// engine scene plug-in and the business plug-in loaded through the kernel,
// a frame set as the editor plug-in sets one, the engine's box in the cell
// under the QML title bar, the title bar's buttons clicked and its caption
// dragged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IReflectObject.h"
#include "plugins/biz/CPanelSources.h"
#include "plugins/biz/IBizHub.h"
#include "plugins/biz/IVistrelFrame.h"
#include "plugins/biz/tests/TabBoxWorld.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

// The longer limit is for painted pixels and for loading a world; the shorter one is for window
// states, geometry and QML items.
constexpr int kStartTimeoutMs = 90000;
constexpr int kWaitMs = 10000;

// What the whole suite shares. The X server is declared first and is therefore destroyed last,
// after the message capture.
struct Window {
    XvfbServer xvfb;
    QtMessageCapture messages;
    BIZHUB::IBizMgr* biz = nullptr;
    BIZHUB::IBizHub* frame = nullptr;
    std::string failure;
};
Window* host = nullptr;

// The item of that object name below the item, through the visual tree (delegates included).
QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    // Searches depth first and returns the first match, so a name used twice below the item finds
    // the earlier one.
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

// All tests use the same window and run in the order written. A test that moves, resizes or
// maximises it must put it back, since later ones measure from where it stands; the test that
// closes it has to stay last.
class BizWindow : public ::testing::Test {
protected:
    // Each failing step writes its reason to host->failure and returns, and SetUp then fails every
    // test with that text.
    static void SetUpTestSuite() {
        host = new Window;
        std::string& failure = host->failure;
        if (!qtTestAppOnXvfb(host->xvfb, failure, "1600x1000x24") || !LayBoxWorld(failure)) return;
        // A home page holds the tab: closing the window leaves the application to the test.
        qApp->setProperty("ipcServer", "home");
        // The rectangle that the first test expects the main window to have.
        qApp->setProperty("x", 100);
        qApp->setProperty("y", 80);
        qApp->setProperty("w", 1300);
        qApp->setProperty("h", 800);
        QORA::IFramework* framework = QORA::GetFramework();
        framework->Init();
        QORA::IFuncPlugMgr* plugs = framework->GetFuncPlugMgr();
        // The engine plug-in is loaded before the business plug-in, whose window shows its view.
        // The test stops at the first plug-in that fails, so LastError speaks of that one.
        if (plugs->LoadPlug(ZK_ENGINE_PLUG).isEmpty() || plugs->LoadPlug(ZK_BIZ_PLUG).isEmpty()) {
            failure = plugs->LastError().toStdString();
            return;
        }
        host->biz = dynamic_cast<BIZHUB::IBizMgr*>(framework->GetMgrObject("BIZHOST_MGR"));
        // The cast to void lets the assignment and the return from a void function share one
        // statement.
        if (!host->biz) return void(failure = "no BIZHOST_MGR");
        // As the editor plug-in does: a frame whose title bar goes over the engine view.
        host->frame = host->biz->CreateVistrelFrame();
        host->biz->GetViewContext()->SetFrame(host->frame);
        // What the platform says while the application starts is no test's.
        host->messages.clear();
    }
    static void TearDownTestSuite() {
        // The frame comes from the business plug-in, so it is deleted while that plug-in is still
        // loaded. After the closing test the pointer is null, because the window has already
        // deleted the frame.
        if (host->frame) delete host->frame->GetWidget();
        QORA::GetFramework()->GetFuncPlugMgr()->UnloadAll();
        delete host;
    }
    void SetUp() override {
        if (!host->failure.empty()) FAIL() << host->failure;
    }
    void TearDown() override {
        // A message above debug level fails the test during which it came. The list is then
        // cleared so that it does not count against the next test as well.
        for (const QtMessageCapture::Message& message : host->messages.messages())
            if (message.type != QtDebugMsg) ADD_FAILURE() << message.text.toStdString();
        host->messages.clear();
    }

    // Asked anew each time, because the context answers null once the window has closed.
    static QWidget* MainWindow() { return host->biz->GetViewContext()->GetMainWindow(); }
    static QQuickView* TitleBar() { return host->frame->GetTitleBar(); }
    // Takes the pixel from a grab of the whole screen, so it shows what really lies on top at that
    // point, native engine view included. The point must be in global coordinates.
    static QColor ScreenPixel(const QPoint& global) {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(global);
    }
    // The centre of a title-bar button, in the bar's coordinates.
    static QPoint Button(const char* command) {
        QQuickItem* button = FindItem(TitleBar()->rootObject(), command);
        // A missing button gives the null point (0, 0), which a test can tell with isNull() before
        // it clicks.
        if (!button) return {};
        return button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    }
    // The button's image file name tells which state the title bar believes the window is in; it
    // is empty when there is no button.
    static QString MaximiseImage() {
        QQuickItem* button = FindItem(TitleBar()->rootObject(), "MAXSZFRAME");
        return button ? button->property("source").toUrl().fileName() : QString();
    }
};

}  // namespace

TEST_F(BizWindow, ShowsTheEnginesBoxUnderTheTitleBarAtTheTabsRectangle) {
    QWidget* window = MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->geometry(), QRect(100, 80, 1300, 800));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(30, 34, 53));

    QWidget* title = host->frame->GetTitleWidget();
    ASSERT_NE(title, nullptr);
    // The title bar is laid out after loading, so its height of 40 is waited for before a point
    // inside it is worked out.
    EXPECT_TRUE(waitUntil([&] { return title->isVisible() && title->height() == 40; }, kWaitMs));
    const QPoint bar = title->mapToGlobal(QPoint(title->width() / 3, 20));
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(bar) == QColor(40, 44, 70); }, kStartTimeoutMs))
        << ScreenPixel(bar).name().toStdString();
    // The middle of the area below the 40-pixel bar. In a window of 1300 x 800 at (100, 80) that
    // is (650, 420) in the window and (750, 500) on the screen.
    const QPoint engine = window->mapToGlobal(QPoint(window->width() / 2, 40 + (window->height() - 40) / 2));
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(engine) == QColor(255, 0, 0); }, kStartTimeoutMs))
        << ScreenPixel(engine).name().toStdString();
}

TEST_F(BizWindow, TheFrameFollowsTheEngineCellAndASetSize) {
    QWidget* overlay = host->frame->GetWidget();
    BIZHUB::IBizViewContext* context = host->biz->GetViewContext();
    // The cell's rectangle in the central widget, taken as the window's own, then one pixel in.
    const QPoint cellCorner = MainWindow()->mapToGlobal(QPoint(0, 40)) + QPoint(1, 1);
    // With the window at (100, 80) the corner is (101, 121): 40 down for the title bar, then one
    // pixel in each way.
    EXPECT_EQ(overlay->geometry().topLeft(), cellCorner);
    // Only the size of this rectangle counts. Its origin (0, 0) does not move the overlay, which
    // stays at the cell's corner.
    context->SetFrameSize(QRect(0, 0, 800, 600));
    context->UpdateFrameGeometry();
    EXPECT_EQ(overlay->geometry(), QRect(cellCorner, QSize(800, 600)));
    // Takes the set size back, so that the 800 x 600 does not carry over into later tests.
    context->SetFrameSize(QRect());
    // The overlay is a window at global coordinates, so it has to be moved along by the same (20,
    // 10).
    MainWindow()->move(MainWindow()->pos() + QPoint(20, 10));
    EXPECT_TRUE(
        waitUntil([&] { return overlay->geometry().topLeft() == cellCorner + QPoint(20, 10); }, kWaitMs));
    MainWindow()->move(MainWindow()->pos() - QPoint(20, 10));

    // A second frame leaves the first in place.
    BIZHUB::IBizHub* second = host->biz->CreateVistrelFrame();
    context->SetFrame(second);
    EXPECT_EQ(context->GetFrame(), host->frame);
    // The context did not take the second frame, so it is still this test's to delete.
    delete second->GetWidget();
}

namespace {

// Records what reaches it from the overlay.
class SyncWidget : public QWidget {
public:
    // Each event's type with its position in this widget's own coordinates, in order of arrival.
    QList<QPair<QEvent::Type, QPoint>> mouse;
    // Kept apart from the mouse list, so that the test can count mouse events exactly.
    QList<QEvent::Type> other;

protected:
    // Overriding event() catches these types before Qt hands them to the separate handlers, and
    // returning true marks them as handled. Other types keep the normal QWidget behaviour.
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease:
                mouse.append({event->type(), static_cast<QMouseEvent*>(event)->pos()});
                return true;
            case QEvent::FocusOut:
            case QEvent::KeyPress:
                other.append(event->type());
                return true;
            default:
                return QWidget::event(event);
        }
    }
};

}  // namespace

TEST_F(BizWindow, TheOverlayHandsTheInputOfItsEventAreaToTheSyncWidget) {
    TempDir qml("bizoverlay");
    // The item named bizEvent marks the area whose input is handed on: x from 100 to 300 and y
    // from 50 to 200. The stream is a temporary, so the file is written and closed at the end of
    // this statement, before SetSource reads it.
    std::ofstream(qml.file("Overlay.qml"))
        << "import QtQuick 2.7\n"
           "Rectangle { width: 400; height: 300; color: \"#202020\"\n"
           "  Item { objectName: \"bizEvent\"; x: 100; y: 50; width: 200; height: 150 } }\n";
    // This frame is not given to the view context, so the shared frame stays untouched and the
    // test deletes this one itself.
    BIZHUB::IBizHub* hub = host->biz->CreateVistrelFrame();
    auto* frame = dynamic_cast<BIZHUB::IVistrelFrame*>(hub);
    ASSERT_NE(frame, nullptr);
    // The same size as the QML root, so that widget positions and QML positions agree.
    frame->resize(400, 300);
    frame->SetSource(QUrl::fromLocalFile(QString::fromStdString(qml.file("Overlay.qml"))).toString());
    // Lives on the stack while the frame points to it, which is why the frame is deleted at the
    // end of the test, before this goes out of scope.
    SyncWidget sync;
    frame->SetSyncWidget(&sync);
    EXPECT_EQ(sync.size(), QSize(200, 150)) << "placed under the area";

    // A press in the area reaches the sync widget at the area's position; the drag
    // leaving it and the release outside still do.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(110, 60));
    // Built by hand so that it carries the left button as held down, which makes it a drag. The
    // point (350, 280) lies outside the area, which ends at (300, 200).
    QMouseEvent drag(QEvent::MouseMove, QPointF(350, 280), frame->mapToGlobal(QPoint(350, 280)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(frame, &drag);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(350, 280));
    // Press, move and release. An assertion that stops the test, because the entries are read by
    // index next.
    ASSERT_EQ(sync.mouse.size(), 3);
    // The press at (110, 60) less the area's corner (100, 50).
    EXPECT_EQ(sync.mouse[0], qMakePair(QEvent::MouseButtonPress, QPoint(10, 10)));
    EXPECT_EQ(sync.mouse[2].first, QEvent::MouseButtonRelease);

    // A press elsewhere goes to the QML, with a focus-out for the sync widget; keys then stay in the QML.
    sync.mouse.clear();
    // The point (20, 20) is outside the area, so this press belongs to the QML.
    QTest::mousePress(frame, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(frame, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(sync.other.contains(QEvent::FocusOut));
    EXPECT_EQ(sync.mouse.size(), 1) << "only the release";
    sync.other.clear();
    // The last argument marks the key as auto-repeated, as when it is held down.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, {}, "a", true);
    QApplication::sendEvent(frame, &repeat);
    EXPECT_FALSE(sync.other.contains(QEvent::KeyPress));
    delete frame;
}

TEST_F(BizWindow, TheTitleBarsButtonsMaximiseRestoreAndMinimise) {
    QWidget* window = MainWindow();
    // A null point would send the clicks to the bar's corner, so a missing button stops the test
    // here.
    ASSERT_FALSE(Button("MAXSZFRAME").isNull());
    // The image differs between the normal and the maximised window, so it shows whether the QML
    // learned of the change as well as the window.
    EXPECT_EQ(MaximiseImage(), "winnmax.png");
    QTest::mouseClick(TitleBar(), Qt::LeftButton, {}, Button("MAXSZFRAME"));
    EXPECT_TRUE(waitUntil([&] { return window->isMaximized(); }, kWaitMs));
    EXPECT_TRUE(waitUntil([&] { return MaximiseImage() == "winmax_hover.png"; }, kWaitMs))
        << MaximiseImage().toStdString();
    // The button's position is worked out again, because the bar has another width while the
    // window is maximised.
    QTest::mouseClick(TitleBar(), Qt::LeftButton, {}, Button("MAXSZFRAME"));
    EXPECT_TRUE(waitUntil([&] { return !window->isMaximized(); }, kWaitMs));

    // A double click on the caption toggles as well.
    QTest::mouseDClick(TitleBar(), Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_TRUE(waitUntil([&] { return window->isMaximized(); }, kWaitMs));
    // Restored first, so that the minimise button is tried from the normal state.
    window->showNormal();

    QTest::mouseClick(TitleBar(), Qt::LeftButton, {}, Button("MINSZFRAME"));
    EXPECT_TRUE(waitUntil([&] { return window->isMinimized(); }, kWaitMs));
    window->showNormal();
    // Waits until the window is back, since the following tests click and measure it.
    EXPECT_TRUE(waitUntil([&] { return window->isVisible() && !window->isMinimized(); }, kWaitMs));
}

TEST_F(BizWindow, DraggingTheCaptionMovesTheWindow) {
    QWidget* window = MainWindow();
    const QPoint from = window->pos();
    // Pressing at (300, 20) and moving to (340, 35) asks for a shift of (40, 15), so a window at
    // (100, 80) goes to (140, 95).
    QTest::mousePress(TitleBar(), Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseMove(TitleBar(), QPoint(340, 35));
    // The window followed the pointer, which is where it was pressed on the bar again.
    QTest::mouseRelease(TitleBar(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_TRUE(waitUntil([&] { return window->pos() == from + QPoint(40, 15); }, kWaitMs))
        << window->pos().x() << "," << window->pos().y();
    // Puts the window back for the tests that follow.
    window->move(from);
}

namespace {

// Callers use the result without a check, because SetUp has already failed the test if the engine
// plug-in did not load.
QORA::UNIGINE::IUnigineContextMgr* ContextMgr() {
    return dynamic_cast<QORA::UNIGINE::IUnigineContextMgr*>(
        QORA::GetFramework()->GetMgrObject(QORA::UNIGINE::kContextMgrName));
}

}  // namespace

TEST_F(BizWindow, ADragEndingAtTheTopEdgeMaximisesAndDraggingAMaximisedWindowRestoresIt) {
    QWidget* window = MainWindow();
    const QRect from = window->geometry();
    // Starts 5 pixels below the top of the screen, so that a short drag reaches the edge.
    window->move(from.x(), 5);
    ASSERT_TRUE(waitUntil([&] { return window->y() == 5; }, kWaitMs));
    QTest::mousePress(TitleBar(), Qt::LeftButton, {}, QPoint(300, 20));
    // Moving 10 up takes the window from y 5 to -5, past the top edge. It is maximised by the
    // release that follows, not waited for during the move.
    QTest::mouseMove(TitleBar(), QPoint(300, 10));
    QTest::mouseRelease(TitleBar(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_TRUE(waitUntil([&] { return window->isMaximized(); }, kWaitMs)) << window->y();

    // Pressed on the bar of the maximised window and dragged: restored under the pointer.
    QTest::mousePress(TitleBar(), Qt::LeftButton, {}, QPoint(300, 20));
    // Worked out before the move, since the restored window puts the bar elsewhere and the same
    // bar position would then map to another screen point.
    const QPoint pointer = TitleBar()->mapToGlobal(QPoint(320, 30));
    QTest::mouseMove(TitleBar(), QPoint(320, 30));
    EXPECT_TRUE(waitUntil([&] { return !window->isMaximized(); }, kWaitMs));
    // The restored window's title bar lies under the pointer, which keeps dragging it.
    EXPECT_TRUE(waitUntil([&] { return QRect(QPoint(), TitleBar()->size()).contains(TitleBar()->mapFromGlobal(pointer)); }, kWaitMs))
        << "the bar at " << TitleBar()->mapToGlobal(QPoint(0, 0)).x() << "," << TitleBar()->mapToGlobal(QPoint(0, 0)).y()
        << " size " << TitleBar()->width() << "x" << TitleBar()->height() << ", the pointer at " << pointer.x() << ","
        << pointer.y();
    QTest::mouseRelease(TitleBar(), Qt::LeftButton, {}, QPoint(320, 30));
    // The drag leaves the window where the pointer took it, so position and size are both set
    // back.
    window->setGeometry(from);
    EXPECT_TRUE(waitUntil([&] { return window->geometry() == from && !window->isMaximized(); }, kWaitMs));
}

TEST_F(BizWindow, DraggingTheRightEdgeWidensTheWindowAndTheEngineViewFollows) {
    QWidget* window = MainWindow();
    // The events are sent to the main window's native window itself, not to the title bar or the
    // engine view, so the window's own edge handling is what is tested.
    QWindow* native = window->windowHandle();
    const QRect from = window->geometry();
    // Two pixels in from the right and half way down, clear of the corners; for a width of 1300
    // that is x 1298.
    const QPoint edge(window->width() - 2, window->height() / 2);
    QTest::mousePress(native, Qt::LeftButton, {}, edge);
    QTest::mouseMove(native, edge + QPoint(100, 0));
    QTest::mouseRelease(native, Qt::LeftButton, {}, edge + QPoint(100, 0));
    // The width grows by exactly the 100 pixels dragged, and the next check makes sure that the
    // left and top edges stay put.
    EXPECT_TRUE(waitUntil([&] { return window->width() == from.width() + 100; }, kWaitMs)) << window->width();
    EXPECT_EQ(window->pos(), from.topLeft());
    // The view is 2 pixels narrower than the window: 1398 for a window widened to 1400.
    EXPECT_TRUE(waitUntil(
        [&] { return ContextMgr()->GetUnigineWidget()->GetWidget()->width() == window->width() - 2; },
        kWaitMs));
    // The middle of the wider view, to see that the engine paints at the new size and not only
    // that its widget grew.
    const QPoint middle = window->mapToGlobal(QPoint(window->width() / 2, 40 + (window->height() - 40) / 2));
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(middle) == QColor(255, 0, 0); }, kStartTimeoutMs));
    window->setGeometry(from);
}

namespace {

using QORA::UNIGINE::IUnigineContextMgr;

// A panel of the plug-in's resources in a window of its own, with its data source.
std::unique_ptr<QQuickView> ShowPanel(const char* name, QObject* source) {
    auto view = std::make_unique<QQuickView>();
    // Must be added before the source is set, because the panel's imports are resolved while it
    // loads.
    view->engine()->addImportPath("qrc:/bizhub/qmls");
    view->setSource(QUrl(QStringLiteral("qrc:/bizhub/qmls/%1.qml").arg(name)));
    // The source is set after loading and is not owned by the view. The tests declare it before
    // the panel, so that it is destroyed after it.
    if (view->rootObject()) view->rootObject()->setProperty("dataSource", QVariant::fromValue(source));
    view->setPosition(0, 0);
    view->show();
    // Clicks need a window that is on the screen, so the view is handed over once it is exposed or
    // the time is up.
    waitUntil([&] { return view->isExposed(); }, kWaitMs);
    return view;
}

// The point at the given fractions of the item's width and height, in scene coordinates: 0.5 and
// 0.5 for its centre, 0.9 and 0.5 for a spot near the right end of a slider.
QPoint At(QQuickItem* item, double fx, double fy) {
    return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
}

QQuickItem* Named(QQuickView& view, const QString& name) {
    return FindItem(view.rootObject(), name);
}

// A display panel's data source: a tree model and the checks the panel hands on.
class DisplaySource : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* treeModel READ TreeModel CONSTANT)

public:
    QObject* TreeModel() { return &model; }
    Q_INVOKABLE void TreeNodeCheck(const QModelIndex& index, int state) {
        // Only notes the row and the state; the model's own check state is left as it was.
        checks.append({index.row(), state});
    }
    Q_INVOKABLE void ExpandAll(QObject*) {}
    QStandardItemModel model;
    QList<QPair<int, int>> checks;
};

}  // namespace

TEST_F(BizWindow, TheWeatherPanelsSlidersSetTheEnginesTimeOfDayAndRain) {
    // The weather needs a world with the weather script.
    struct WorldCounter : ZKSmartUnigine::IZKUNContextObserver {
        void OnWorldLoaded() override { ++worlds; }
        int worlds = 0;
    } counter;
    ZKSmartUnigine::IZKUNContext* engine = ContextMgr()->GetEngineContext();
    // Added before the world is asked for, so that its notice cannot be missed.
    engine->AddObserver(&counter);
    // The world is not put back afterwards. The tests below do not look at the engine's picture,
    // and one that needs the red box has to stand above this test.
    engine->LoadWorld(L"weather");
    const bool loaded = waitUntil([&] { return counter.worlds > 0; }, kStartTimeoutMs);
    // The counter is a local of this test, so it is removed before the assertion on the result can
    // leave the function.
    engine->RemoveObserver(&counter);
    ASSERT_TRUE(loaded);
    // Set before the panel exists, to check that the slider starts from the engine's value.
    ContextMgr()->SetViewParam(IUnigineContextMgr::DayTime, "0.25");
    BIZHUB::CWeatherSource source;
    const auto panel = ShowPanel("Weather", &source);
    QQuickItem* sun = Named(*panel, QString::fromUtf8("slider:日照"));
    QQuickItem* rain = Named(*panel, QString::fromUtf8("slider:雨"));
    ASSERT_TRUE(sun && rain);
    EXPECT_DOUBLE_EQ(sun->property("value").toDouble(), 0.25)
        << "read from the engine when the source is set";
    QQuickItem* label = Named(*panel, QString::fromUtf8("label:日照"));
    ASSERT_NE(label, nullptr);
    // A day runs from 0 to 1, so 0.25 is 0.25 x 24 = 6 hours. The minutes are not padded to two
    // digits.
    EXPECT_EQ(label->property("text").toString(), "6:0");

    // The centre stands for about 0.5; the margin of 0.05 allows for the slider's handle and for
    // rounding to whole pixels.
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, At(sun, 0.5, 0.5));
    EXPECT_TRUE(waitUntil(
        [] { return qAbs(ContextMgr()->GetViewParam(IUnigineContextMgr::DayTime).toDouble() - 0.5) < 0.05; },
        kWaitMs))
        << ContextMgr()->GetViewParam(IUnigineContextMgr::DayTime).toStdString();
    // A click at nine tenths of the width needs to give more than 0.7 only, as the exact value
    // depends on the slider's layout.
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, At(rain, 0.9, 0.5));
    EXPECT_TRUE(waitUntil(
        [] { return ContextMgr()->GetViewParam(IUnigineContextMgr::Rain).toDouble() > 0.7; }, kWaitMs))
        << ContextMgr()->GetViewParam(IUnigineContextMgr::Rain).toStdString();
}

TEST_F(BizWindow, TheRoamingPanelsModeSwitchesTheEnginesPlayer) {
    // Cast to the concrete class, through which the player controller is reached.
    auto* engineMgr =
        dynamic_cast<ZKSmartUnigine::CZKUNEngineMgr*>(ContextMgr()->GetEngineContext()->GetEngineMgr());
    ASSERT_NE(engineMgr, nullptr);
    BIZHUB::CRoamSource source;
    const auto panel = ShowPanel("Physics", &source);
    QQuickItem* modes = Named(*panel, "modes");
    ASSERT_NE(modes, nullptr);
    // Walking, chosen by keys in the open list.
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, At(modes, 0.5, 0.5));
    QTest::keyClick(panel.get(), Qt::Key_Down);
    QTest::keyClick(panel.get(), Qt::Key_Down);
    QTest::keyClick(panel.get(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return source.WanderMode() == 2; }, kWaitMs)) << source.WanderMode();
    // The panel's mode 2 is the engine's player mode 3: the two are numbered differently.
    EXPECT_EQ(engineMgr->GetPlayerController()->GetPlayerMode(), 3);

    QQuickItem* vr = Named(*panel, "vr");
    ASSERT_NE(vr, nullptr);
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, At(vr, 0.5, 0.5));
    EXPECT_TRUE(waitUntil([&] { return source.Vr(); }, kWaitMs));
}

TEST_F(BizWindow, TheDisplayPanelShowsItsTreeAndHandsOnChecks) {
    DisplaySource source;
    auto* floor = new QStandardItem("Floor 1");
    floor->setCheckState(Qt::Unchecked);
    // The model takes ownership of the item, so the test does not delete it.
    source.model.appendRow(floor);
    const auto panel = ShowPanel("Display", &source);
    QQuickItem* box = nullptr;
    // The view makes its delegates some time after the panel shows, so the box is looked for
    // repeatedly, and the pointer found last is kept for the click.
    ASSERT_TRUE(waitUntil([&] { return (box = Named(*panel, "check:Floor 1")) != nullptr; }, kWaitMs));
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, At(box, 0.5, 0.5));
    ASSERT_TRUE(waitUntil([&] { return !source.checks.isEmpty(); }, kWaitMs));
    // The first row with the new state: the panel hands on the state that the click asks for, not
    // the old one.
    EXPECT_EQ(source.checks[0], qMakePair(0, int(Qt::Checked)));
}

// Last: the window goes.
TEST_F(BizWindow, CloseEndsTheWindowAndTheFrameCommandsThenDoNothing) {
    QTest::mouseClick(TitleBar(), Qt::LeftButton, {}, Button("CLOSEFRAME"));
    // A QPointer becomes null when the widget is destroyed, which tells a deleted window from one
    // that is only hidden.
    QPointer<QWidget> window = MainWindow();
    EXPECT_TRUE(waitUntil([&] { return host->biz->GetViewContext()->GetMainWindow() == nullptr; }, kWaitMs));
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }, kWaitMs));
    // With no window left the command still succeeds and does nothing.
    EXPECT_TRUE(QORA::GetFramework()->GetCommandMgr()->Exec("MINSZFRAME", QVariant()));
    // The frame was a child of the window.
    host->frame = nullptr;
}

#include "BizWindowTest.moc"
