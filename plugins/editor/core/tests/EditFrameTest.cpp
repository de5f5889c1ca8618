// The edit frame on a virtual X server with a QML file of its own and a
// widget in the engine's place that records what reaches it: the engine
// widget follows the placeholder, and clicks, wheels and keys go to the
// engine or to the QML above it; on a desktop, a panel over the engine shows
// whole on the screen as it grows.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QQuickItem>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMgrObject.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "testing/TempDir.h"
#include "plugins/editor/core/tests/EditorTestApp.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/TestDesktop.h"
#include "testing/qt/X11Input.h"

namespace {

using Terrix::CEditFrame;

// A side panel 100 wide; the 3D area beside it, with a hidden "posTransDialog"
// at its top-left corner and a hidden card and panel in the overlay layer.
const char* const kFrameQml = R"(
import QtQuick 2.12
Item {
    width: 400; height: 300
    Rectangle { objectName: "panel"; width: 100; height: parent.height; color: "#336699" }
    Item {
        objectName: "bizEvent_unigineItem"; x: 100; width: 300; height: 300
        Rectangle { objectName: "posTransDialog"; width: 60; height: 60; visible: false }
    }
    Item {
        objectName: "bizEvent"
        Item {
            anchors.fill: parent
            Item {
                anchors.fill: parent
                Rectangle { objectName: "card"; x: 200; y: 200; width: 50; height: 50; visible: false }
                // A panel that grows by a row at each click.
                Rectangle {
                    objectName: "growingPanel"; x: 100; y: 20; width: 100; height: 40; visible: false
                    color: "#00ff00"
                    MouseArea { anchors.fill: parent; onClicked: parent.height += 40 }
                }
            }
        }
    }
}
)";

class RecordingWidget : public QWidget {
public:
    std::vector<QEvent::Type> events;
    bool got(QEvent::Type type) const { return std::find(events.begin(), events.end(), type) != events.end(); }

protected:
    bool event(QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::FocusOut:
            events.push_back(event->type());
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
};

// "BIZHOST_MGR" with a view context whose central frame is the test's frame.
class FrameHost : public QORA::IMgrObject, public BIZHUB::IBizMgr, public BIZHUB::IBizViewContext {
public:
    explicit FrameHost(BIZHUB::IBizHub* frame) : m_frame(frame) {}
    QString GetName() const override { return QStringLiteral("BIZHOST_MGR"); }
    BIZHUB::IBizHub* CreateVistrelFrame() override { return nullptr; }
    BIZHUB::IBizViewContext* GetViewContext() override { return this; }
    BIZHUB::IBizUtil* GetBizUtil() override { return nullptr; }
    bool CreateMainWindow() override { return false; }
    QWidget* GetMainWindow() override { return nullptr; }
    QWidget* GetCentralWidget() override { return nullptr; }
    void SetFrame(BIZHUB::IBizHub*) override {}
    BIZHUB::IBizHub* GetFrame() override { return m_frame; }
    void CloseMainWindow() override {}
    void SetResizeable(bool) override {}
    void UpdateFrameGeometry() override {}
    void SetFrameSize(const QRect&) override {}

private:
    BIZHUB::IBizHub* m_frame;
};

class EditFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string failure;
        ASSERT_TRUE(editorTestApp(failure)) << failure;
        QFile file(QString::fromStdString((folder.path() / "Frame.qml").string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kFrameQml);
        file.close();
        engine = std::make_unique<RecordingWidget>();
        frame = std::make_unique<CEditFrame>(nullptr);
        frame->setGeometry(50, 50, 400, 300);
        engine->setGeometry(0, 0, 10, 10);
        engine->show();
        frame->loadSource(QUrl::fromLocalFile(file.fileName()).toString());
        ASSERT_EQ(frame->status(), QQuickWidget::Ready);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->setEngineWidget(engine.get());
        host = new FrameHost(frame.get());
        QORA::GetFramework()->RegisterMgrObject(host);
    }
    void TearDown() override {
        QORA::GetFramework()->UnRegisterMgrObject(QStringLiteral("BIZHOST_MGR"));
        QORA::GetFramework()->UnRegisterMgrObject(QStringLiteral("EDITORCONTEXT_MGR"));
        EXPECT_EQ(messages.count(QStringLiteral("qml")), 0);
        EXPECT_EQ(messages.count(QStringLiteral("file:")), 0);
    }
    QQuickItem* Item(const char* name) const {
        return frame->rootObject()->findChild<QQuickItem*>(QLatin1String(name));
    }
    // Whether a click at the point reached the engine, which forgets what it got before.
    bool ClickReachesEngine(const QPoint& at) {
        engine->events.clear();
        QTest::mouseClick(frame.get(), Qt::LeftButton, Qt::NoModifier, at);
        return engine->got(QEvent::MouseButtonPress);
    }

    QtMessageCapture messages;
    TempDir folder{"editframe"};
    std::unique_ptr<RecordingWidget> engine;
    std::unique_ptr<CEditFrame> frame;
    FrameHost* host = nullptr;
};

// The frame and the engine widget on a desktop as users run it: by default a window manager
// without a compositor (see TestDesktop), which the suite starts and ends.
class EditFrameOnADesktop : public EditFrame {
protected:
    static void SetUpTestSuite() {
        std::string reason;
        if (!editorTestApp(reason)) return;
        desktop = new TestDesktop;
        if (!desktop->start(desktopFailure)) return;
    }
    static void TearDownTestSuite() {
        delete desktop;
        desktop = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(desktopFailure.empty()) << desktopFailure;
        EditFrame::SetUp();
    }
    // The screen at the point of the frame.
    QColor ScreenPixel(const QPoint& inFrame) const {
        const QPoint global = frame->mapToGlobal(inFrame);
        return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
    }

    static TestDesktop* desktop;
    static std::string desktopFailure;
};
TestDesktop* EditFrameOnADesktop::desktop = nullptr;
std::string EditFrameOnADesktop::desktopFailure;

}  // namespace

TEST_F(EditFrame, KeepsTheEngineWidgetUnderThePlaceholder) {
    const QPoint corner = frame->mapToGlobal(QPoint(100, 0));
    EXPECT_EQ(engine->geometry(), QRect(corner, QSize(300, 300)));
    Item("bizEvent_unigineItem")->setWidth(250);
    EXPECT_EQ(engine->geometry().size(), QSize(250, 300));
}

TEST_F(EditFrame, ClicksGoToTheEngineOnlyWhereNoQmlIsAboveIt) {
    EXPECT_TRUE(ClickReachesEngine({250, 150}));
    EXPECT_FALSE(ClickReachesEngine({50, 150})) << "the side panel";
    EXPECT_TRUE(engine->got(QEvent::FocusOut)) << "the engine loses the input";

    Item("posTransDialog")->setVisible(true);
    EXPECT_FALSE(ClickReachesEngine({120, 20})) << "a datum dialog over the view";
    EXPECT_TRUE(ClickReachesEngine({250, 150})) << "beside it";
    Item("card")->setVisible(true);
    EXPECT_FALSE(ClickReachesEngine({320, 220})) << "an item of the overlay layer";

    auto* context = new Terrix::CEditorContextMgr;
    QORA::GetFramework()->RegisterMgrObject(context);
    context->setDialogShownCount(1);
    EXPECT_FALSE(ClickReachesEngine({250, 150})) << "an editor dialog is shown";
    context->setDialogShownCount(0);
    EXPECT_TRUE(ClickReachesEngine({250, 150}));

    frame->setInputEnabled(false);
    EXPECT_FALSE(ClickReachesEngine({250, 150})) << "input switched off";
}

// The tests' virtual X server runs no compositing manager: the window's
// shape leaves out the part of the 3D area that no item is drawn over.
TEST_F(EditFrame, WithoutACompositorItsWindowLeavesOutTheEngineAreaNoItemIsDrawnOver) {
    const auto inWindow = [&](const QPoint& point) {
        return frame->mask().isEmpty() || frame->mask().contains(point);
    };
    const struct {
        const char* shown;  // an item made visible first
        QPoint point;
        bool inWindow;
    } cases[] = {
        {nullptr, {50, 150}, true},           // the side panel
        {nullptr, {250, 150}, false},         // the 3D area
        {"posTransDialog", {120, 20}, true},  // a dialog over it
        {nullptr, {250, 150}, false},         // beside the dialog
        {"card", {320, 220}, true},           // an item of the overlay layer
    };
    for (const auto& shapeCase : cases) {
        if (shapeCase.shown) Item(shapeCase.shown)->setVisible(true);
        EXPECT_TRUE(waitUntil([&] { return inWindow(shapeCase.point) == shapeCase.inWindow; }, 10000))
            << (shapeCase.shown ? shapeCase.shown : "") << " at " << shapeCase.point.x() << "," << shapeCase.point.y();
    }
    Item("posTransDialog")->setVisible(false);
    EXPECT_TRUE(waitUntil([&] { return !inWindow({120, 20}); }, 10000)) << "the dialog closed";
    // Widened, the window takes in its new part beside the 3D area.
    frame->resize(500, 300);
    EXPECT_TRUE(waitUntil([&] { return inWindow({450, 150}) && !inWindow({250, 150}); }, 10000));
}

TEST_F(EditFrame, ADragFromTheEngineKeepsMovingIt) {
    QTest::mousePress(frame.get(), Qt::LeftButton, Qt::NoModifier, {250, 150});
    engine->events.clear();
    QMouseEvent out(QEvent::MouseMove, QPointF(50, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &out);
    EXPECT_TRUE(engine->got(QEvent::MouseMove)) << "left the view while dragging";
    QTest::mouseRelease(frame.get(), Qt::LeftButton, Qt::NoModifier, {50, 150});

    QTest::mousePress(frame.get(), Qt::LeftButton, Qt::NoModifier, {50, 150});
    engine->events.clear();
    QMouseEvent stay(QEvent::MouseMove, QPointF(60, 150), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &stay);
    EXPECT_FALSE(engine->got(QEvent::MouseMove)) << "a drag in the panel";
    QTest::mouseRelease(frame.get(), Qt::LeftButton, Qt::NoModifier, {60, 150});
}

TEST_F(EditFrame, KeysReachTheEngineOnceWithoutRepeatsOrTheConsoleKey) {
    ASSERT_TRUE(ClickReachesEngine({250, 150}));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool reaches;
    } cases[] = {
        {Qt::Key_W, Qt::NoModifier, false, true},
        {Qt::Key_W, Qt::NoModifier, true, false},
        {Qt::Key_QuoteLeft, Qt::NoModifier, false, false},
        {Qt::Key_QuoteLeft, Qt::ControlModifier | Qt::AltModifier, false, true},
    };
    for (const auto& keyCase : cases) {
        engine->events.clear();
        QKeyEvent press(QEvent::KeyPress, keyCase.key, keyCase.modifiers, QString(), keyCase.autoRepeat);
        QCoreApplication::sendEvent(frame.get(), &press);
        EXPECT_EQ(engine->got(QEvent::KeyPress), keyCase.reaches) << keyCase.key << " repeat " << keyCase.autoRepeat;
    }
}

TEST_F(EditFrame, AFileWithoutTheRoutingItemsIsSaidAndRoutesNothing) {
    QFile file(QString::fromStdString((folder.path() / "Bare.qml").string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick 2.12\nItem { width: 100; height: 100 }\n");
    file.close();
    CEditFrame bare(nullptr);
    bare.loadSource(QUrl::fromLocalFile(file.fileName()).toString());
    EXPECT_EQ(messages.count(QStringLiteral("not found 'bizEvent' item or 'bizEvent_unigineItem' item")), 1);
    EXPECT_FALSE(bare.isEngineHit({50, 50}));
    messages.clear();
}

// A panel over the 3D area that grows at a click shows whole, its grown rows too, beside the engine.
TEST_F(EditFrameOnADesktop, APanelOverTheEngineShowsWholeAsItGrows) {
    engine->setAutoFillBackground(true);
    QPalette palette = engine->palette();
    palette.setColor(QPalette::Window, Qt::red);
    engine->setPalette(palette);
    const QColor panelColour(0, 255, 0);
    const QPoint beside(350, 280);
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(beside) == Qt::red; }, 10000)) << "the engine shows";
    QQuickItem* panel = Item("growingPanel");
    panel->setVisible(true);
    // In the frame: the panel's left column, its top at 20 and a row 40 high.
    const auto rowPoint = [](int row) { return QPoint(205, 20 + 40 * row + 20); };
    ASSERT_TRUE(waitUntil([&] { return ScreenPixel(rowPoint(0)) == panelColour; }, 10000))
        << ScreenPixel(rowPoint(0)).name().toStdString();
    for (int row = 1; row <= 5; ++row) {
        ASSERT_TRUE(x11input::click(frame->mapToGlobal(rowPoint(row - 1))));
        ASSERT_TRUE(waitUntil([&] { return panel->height() == 40 * (row + 1); }, 10000)) << "row " << row;
        EXPECT_TRUE(waitUntil([&] { return ScreenPixel(rowPoint(row)) == panelColour; }, 10000))
            << "row " << row << " shows " << ScreenPixel(rowPoint(row)).name().toStdString();
    }
    // Once it is drawn, each of its rows stays shown, and so does the engine beside it.
    const QRect panelArea(frame->mapToGlobal(QPoint(200, 20)), QSize(100, 240));
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (int y = panelArea.top(); y <= panelArea.bottom(); y += 4)
        for (int x = panelArea.left(); x <= panelArea.right(); x += 4)
            ASSERT_EQ(screen.pixelColor(x, y), panelColour) << x << "," << y;
    EXPECT_EQ(ScreenPixel(beside), Qt::red);
}
