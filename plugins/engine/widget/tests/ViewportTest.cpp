/*
 * Drives a viewport with mouse, key, wheel, focus and video calls and compares what reaches the
 * engine with an expected call log. A recording application stands in for the engine: the viewport
 * calls it, it writes each call as text, and Take hands over the log and empties it, so that each
 * check covers just the calls since the last one. The first fixture calls Frame by hand and needs
 * no event loop. The second puts the viewport behind the real render widget, whose timer runs the
 * frames while events are processed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <string>
#include <vector>

#include "core/engine/api/IZKUNApp.h"
#include "plugins/engine/widget/CUnigineWidge.h"
#include "plugins/engine/widget/CViewport.h"
#include "testing/qt/QtTestApp.h"

using namespace QORA::UNIGINE;

namespace {

// The engine's application as the viewport drives it: every call is logged,
// and each update notes the wheel axes and buttons the engine would poll.
class RecordingApp : public ZKSmartUnigine::IZKUNApp {
public:
    explicit RecordingApp(CViewport& viewport) : m_viewport(viewport) {}

    void SetClipboard(const char*) override {}
    void ButtonPress(int button) override { Log("press " + std::to_string(button)); }
    void ButtonRelease(int button) override { Log("release " + std::to_string(button)); }
    void KeyPress(unsigned key) override {
        // Filtered here only for key presses and releases; KeyPressUnicode logs modifiers too,
        // which is why "unicode 270" turns up in the log when Shift is pressed.
        if (!IsModifier(key)) Log("key " + std::to_string(key));
    }
    void KeyRelease(unsigned key) override {
        if (!IsModifier(key)) Log("key up " + std::to_string(key));
    }
    void KeyPressUnicode(unsigned code) override { Log("unicode " + std::to_string(code)); }
    // The axes and buttons are read back from the viewport inside the call, so the log holds what
    // the engine would see in mid-frame, before Frame resets the wheel.
    void Update() override {
        Log("update axes " + std::to_string(m_viewport.GetMouseAxis(0)) + "," +
            std::to_string(m_viewport.GetMouseAxis(1)) + " buttons " + std::to_string(m_viewport.GetMouseButton()));
    }
    void Render() override { Log("render"); }
    void Swap() override { Log("swap"); }
    // The comma expression logs the call and then returns 1 as the result.
    int CreateContext() override { return (Log("create context"), 1); }
    int DestroyContext() override { return (Log("destroy context"), 1); }
    int ResizeWindow() override { return (Log("resize"), 1); }
    int SwapWindow() override { return (Log("swap window"), 1); }
    bool IsInitialized() override { return initialized; }
    bool PictureMayHaveChanged() override { return changed; }

    // The calls since the last Take.
    std::vector<std::string> Take() { return std::exchange(m_calls, {}); }
    // Tests switch these to choose whether Frame may run engine steps at all, and whether it has a
    // reason to draw without input.
    bool initialized = true;
    bool changed = true;

private:
    // The viewport reports the modifiers it polls every frame; they are checked apart.
    static bool IsModifier(unsigned key) { return key >= 270 && key <= 272; }
    void Log(const std::string& call) { m_calls.push_back(call); }

    CViewport& m_viewport;
    std::vector<std::string> m_calls;
};

using Calls = std::vector<std::string>;

// Made before the widgets of a fixture.
struct QtApplication {
    // A constructor rather than a call in SetUp, because a QWidget member is built before SetUp
    // runs and needs the application object by then.
    QtApplication() { qtTestApp(); }
};

class Viewport : public ::testing::Test {
protected:
    Viewport() : viewport(&widget), app(viewport) {}
    void SetUp() override { viewport.SetApp(&app); }

    // The order of these members matters: the application comes before the widget, the widget
    // before the viewport that takes its address, and the viewport before the recorder that refers
    // to it. They are destroyed in reverse.
    QtApplication application;
    QWidget widget;
    CViewport viewport;
    RecordingApp app;
};

}  // namespace

// The button bits are 1 for left, 2 for middle and 4 for right. Releasing the middle button, which
// was not held, logs nothing.
TEST_F(Viewport, ButtonsStayInTheMaskUntilTheFrameAfterTheirRelease) {
    CViewport detached(&widget);
    detached.LeftButtonPress(nullptr);
    EXPECT_EQ(detached.GetMouseButton(), 0) << "input before the application exists is dropped";

    viewport.LeftButtonPress(nullptr);
    viewport.RightButtonPress(nullptr);
    viewport.MiddleButtonRelease(nullptr);
    EXPECT_EQ(viewport.GetMouseButton(), 1 | 4);
    // The release of the left button is logged by the next Frame, before its update, so the mask
    // still holds 1 here and is 4 when the engine polls it.
    viewport.LeftButtonRelease(nullptr);
    EXPECT_EQ(viewport.GetMouseButtonState(1), 1) << "the engine sees the click in the frame it ends";
    viewport.Frame();
    EXPECT_EQ(viewport.GetMouseButton(), 4);
    EXPECT_EQ(app.Take(), (Calls{"press 1", "press 4", "release 1", "update axes 0,0 buttons 4", "render", "swap",
                                 "swap window"}));
    // Bit 2 was not set; clearing 4 and 2 together still returns 1 and leaves the mask empty.
    EXPECT_EQ(viewport.ClearMouseButtonState(4 | 2), 1);
    EXPECT_EQ(viewport.GetMouseButton(), 0);
}

// The double click replaces the left bit: after press 1 and press 8 the first update sees 8, not
// 9. The second frame logs the release before its update, which then sees 0.
TEST_F(Viewport, DoubleClickBitLastsExactlyOneFrame) {
    viewport.LeftButtonPress(nullptr);
    viewport.DoubleClick(nullptr);
    viewport.Frame();
    viewport.Frame();
    EXPECT_EQ(app.Take(), (Calls{"press 1", "press 8", "update axes 0,0 buttons 8", "render", "swap", "swap window",
                                 "release 8", "update axes 0,0 buttons 0", "render", "swap", "swap window"}));
}

// One wheel step is 120 units: -120 gives -1 on the vertical axis 1 and 240 gives 2 on the
// horizontal axis 0. The 60 is half a step and leaves axis 1 at -1.
TEST_F(Viewport, WheelStepsLastUntilTheEndOfTheNextFrame) {
    viewport.Wheel(Qt::Vertical, -120);
    viewport.Wheel(Qt::Horizontal, 240);
    viewport.Wheel(Qt::Vertical, 60);
    EXPECT_EQ(viewport.GetMouseAxis(1), -1);
    EXPECT_EQ(viewport.GetMouseAxis(0), 2);
    viewport.Frame();
    EXPECT_EQ(app.Take().front(), "update axes 2,-1 buttons 0");
    EXPECT_EQ(viewport.GetMouseAxis(0), 0);
    EXPECT_EQ(viewport.GetMouseAxis(1), 0);
    viewport.SetMouseAxis(1, 5);
    // Clearing returns the value the axis had, then resets it. Axis 2 does not exist for the
    // viewport, so the value set there is dropped.
    EXPECT_EQ(viewport.ClearMouseAxis(1), 5);
    EXPECT_EQ(viewport.GetMouseAxis(1), 0);
    viewport.SetMouseAxis(2, 5);
    EXPECT_EQ(viewport.GetMouseAxis(2), 0);
}

// The wheel is reset even though no engine call was made, so steps turned during start-up do not
// pile up for the first real frame.
TEST_F(Viewport, NoEngineStepsRunBeforeTheEngineIsInitialised) {
    app.initialized = false;
    viewport.Wheel(Qt::Vertical, 120);
    viewport.Frame();
    EXPECT_EQ(app.Take(), Calls{});
    EXPECT_EQ(viewport.GetMouseAxis(1), 0);
}

// The character goes out before the key code: 'a' with the text "A" gives unicode 65, then key 97.
// Without text the key code itself serves as the character, as with 281. Key 0 has no code to
// press, so its text alone is sent, here U+00E9, which is 233.
TEST_F(Viewport, KeysKeepTheirStateAndReachTheEngineWithTheirCharacter) {
    viewport.KeyPress('a', "A");
    viewport.KeyPress(281, "");
    viewport.KeyPress(0, QString::fromUtf8("\xc3\xa9"));
    EXPECT_EQ(viewport.GetKeyState('a'), 1);
    EXPECT_EQ(viewport.GetKeyState(281), 1);
    EXPECT_EQ(viewport.GetKeyState(300), 0);
    // Key 300 keeps no state: after setting it to 1, clearing it still returns 0.
    viewport.SetKeyState(300, 1);
    EXPECT_EQ(viewport.ClearKeyState(300), 0);
    viewport.KeyRelease(281);
    EXPECT_EQ(viewport.GetKeyState(281), 0);
    EXPECT_EQ(app.Take(), (Calls{"unicode 65", "key 97", "unicode 281", "key 281", "unicode 233", "key up 281"}));
}

TEST_F(Viewport, LosingTheFocusToAnotherWindowReleasesTheHeldKeys) {
    viewport.KeyPress('w', "w");
    viewport.KeyPress(266, "");
    // Drops the two presses from the log, so that only what the focus changes cause is compared.
    app.Take();
    QWindow interfaceWindow, otherWindow;
    interfaceWindow.setObjectName("interface window");
    // Neither a missing window nor one with the object name "interface window" counts as leaving
    // the viewport, so held keys stay down. Any other window releases them, since their own
    // release events would go elsewhere.
    viewport.FocusOut(nullptr);
    viewport.FocusOut(&interfaceWindow);
    EXPECT_EQ(app.Take(), Calls{});
    viewport.FocusOut(&otherWindow);
    EXPECT_EQ(app.Take(), (Calls{"key up 119", "key up 266"}));
    EXPECT_EQ(viewport.GetKeyState('w'), 0);
}

TEST_F(Viewport, ClipboardTextIsCutTo4095Bytes) {
    // The system clipboard gets all 5000 characters; only the text handed back to the engine is
    // shortened.
    viewport.SetClipboard(std::string(5000, 'x').c_str());
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), 5000);
    EXPECT_EQ(std::string(viewport.GetClipboard()), std::string(4095, 'x'));
}

// Traces the drawing rule with a count at the end: the first frame, the pointer move, the button
// press and the reported change make four drawn frames. The others only update.
TEST_F(Viewport, AFrameDrawsOnlyAfterInputOrAChangeTheEngineSees) {
    viewport.Frame();
    EXPECT_EQ(app.Take().size(), 4u) << "the first frame draws";
    app.changed = false;
    viewport.Frame();
    EXPECT_EQ(app.Take(), Calls{"update axes 0,0 buttons 0"});
    EXPECT_TRUE(viewport.IsIdle());

    viewport.MouseMove(0, QPoint(3, 4));
    EXPECT_FALSE(viewport.IsIdle());
    viewport.Frame();
    EXPECT_EQ(app.Take(), (Calls{"update axes 0,0 buttons 0", "render", "swap", "swap window"}));
    // After a drawn frame one more frame must find nothing new before the viewport calls itself
    // idle. Moving the pointer to the same point 3, 4 does not end the idle state.
    EXPECT_FALSE(viewport.IsIdle()) << "the frame after a drawn one looks again";
    viewport.Frame();
    viewport.MouseMove(0, QPoint(3, 4));
    EXPECT_TRUE(viewport.IsIdle()) << "the pointer did not move";
    app.Take();

    viewport.RightButtonPress(nullptr);
    viewport.Frame();
    app.Take();
    // The press was drawn in the frame before, so this one only updates, yet the held button
    // prevents idling.
    viewport.Frame();
    EXPECT_EQ(app.Take(), Calls{"update axes 0,0 buttons 4"});
    EXPECT_FALSE(viewport.IsIdle()) << "a held button keeps the frames coming";
    app.changed = true;
    viewport.Frame();
    EXPECT_EQ(app.Take().size(), 4u) << "a change the engine sees is drawn";
    EXPECT_EQ(viewport.FramesDrawn(), 4);
}

TEST_F(Viewport, VideoModeFollowsTheWidget) {
    QWidget parent;
    parent.resize(300, 200);
    QWidget* child = new QWidget(&parent);
    child->setGeometry(10, 10, 280, 180);
    CViewport placed(child);
    RecordingApp placedApp(placed);
    placed.SetApp(&placedApp);
    // The requested 400 by 300 is ignored while the widget has a size: child and parent keep
    // theirs and the viewport reports 280 by 180. Each call to SetVideoMode creates a context,
    // even the second one.
    EXPECT_EQ(placed.SetVideoMode(400, 300, CViewport::kVSync, 60), 1);
    EXPECT_EQ(child->size(), QSize(280, 180));
    EXPECT_EQ(parent.size(), QSize(300, 200));
    EXPECT_EQ(placed.GetWidth(), 280);
    EXPECT_EQ(placed.GetHeight(), 180);
    EXPECT_EQ(placed.GetFlags(), 16);
    child->resize(0, 0);
    placed.SetVideoMode(400, 300, 0, 60);
    EXPECT_EQ(placed.GetWidth(), 400) << "a widget without a size takes the engine's";
    EXPECT_EQ(placedApp.Take(), (Calls{"create context", "create context"}));
    EXPECT_STREQ(placed.GetVideoApi(), "opengl");
    EXPECT_EQ(placed.SetGamma(2.2f), 1);
    EXPECT_EQ(placed.RestoreVideoMode(), 1);
}

namespace {

// A render widget with its viewport and the application behind it.
class RenderWidget : public ::testing::Test {
protected:
    RenderWidget() : viewport(&widget), app(viewport) {
        viewport.SetApp(&app);
        widget.resize(64, 48);
    }
    // Frames run by the timer while the events are processed.
    int FramesDuring(int milliseconds) {
        // Throws away earlier calls first, so the count covers only the waiting time; each drawn
        // frame logs "render" once.
        app.Take();
        QTest::qWait(milliseconds);
        int frames = 0;
        for (const std::string& call : app.Take()) frames += call == "render";
        return frames;
    }

    QtApplication application;
    // The viewport is destroyed before the widget, so each test below ends by detaching it with
    // SetViewPort(nullptr).
    CUnigineWidge widget;
    CViewport viewport;
    RecordingApp app;
};

}  // namespace

TEST_F(RenderWidget, RunsFramesOnlyWhileAttachedAndVisible) {
    // In the "C" locale the decimal separator is a point, whatever the user's settings are.
    EXPECT_EQ(setlocale(LC_NUMERIC, nullptr), std::string("C"));
    // A qobject_cast to an interface works only when the class declares it to Qt's meta-object
    // system; a plain base class would give null.
    EXPECT_EQ(qobject_cast<IUnigineWidget*>(&widget), static_cast<IUnigineWidget*>(&widget));
    widget.SetViewPort(&viewport);
    EXPECT_EQ(FramesDuring(50), 0) << "hidden";
    widget.show();
    EXPECT_GT(FramesDuring(50), 1);
    widget.SetViewPort(nullptr);
    EXPECT_EQ(FramesDuring(50), 0) << "detached";
}

TEST_F(RenderWidget, AnUnchangedPictureSlowsTheFramesAndInputDrawsAtOnce) {
    app.changed = false;
    widget.SetViewPort(&viewport);
    widget.show();
    // Waits for the first picture and the idle state, so that the count taken next is stable.
    ASSERT_TRUE(waitUntil([&] { return viewport.FramesDrawn() > 0 && viewport.IsIdle(); }));
    const int drawn = viewport.FramesDrawn();
    app.Take();
    runEventsFor(300);
    int updates = 0;
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "update" whatever axes follow. At most 10 in 300 ms means about 30 ms or more between
    // idle frames.
    for (const std::string& call : app.Take()) updates += call.rfind("update", 0) == 0;
    EXPECT_EQ(viewport.FramesDrawn(), drawn) << "nothing new to draw";
    EXPECT_LE(updates, 10) << "idle frames tick slowly";
    QMouseEvent move(QEvent::MouseMove, QPoint(20, 30), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&widget, &move);
    EXPECT_TRUE(waitUntil([&] { return viewport.FramesDrawn() == drawn + 1; })) << "input is drawn";
    app.changed = true;
    EXPECT_TRUE(waitUntil([&] { return viewport.FramesDrawn() > drawn + 3; })) << "so is a change the engine sees";
    widget.hide();
    app.Take();
    runEventsFor(200);
    EXPECT_EQ(app.Take(), Calls{}) << "no frames while hidden";
    widget.SetViewPort(nullptr);
}

// The repeated Q leaves no trace in the log, so auto-repeat is not passed on. Key_Exclam with
// Shift sends Shift first, then character 33 with key 49, the '1' key. The widget is not shown, so
// no frame runs and the wheel axis still holds -1.
TEST_F(RenderWidget, PassesQtInputToTheViewportAsEngineInput) {
    widget.SetViewPort(&viewport);
    QTest::keyPress(&widget, Qt::Key_F5);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q", true);
    QApplication::sendEvent(&widget, &repeat);
    QTest::keyRelease(&widget, Qt::Key_F5);
    QTest::keyClick(&widget, Qt::Key_Exclam, Qt::ShiftModifier);
    QTest::mousePress(&widget, Qt::RightButton, {}, QPoint(5, 6));
    QMouseEvent move(QEvent::MouseMove, QPoint(20, 30), Qt::NoButton, Qt::RightButton, {});
    QApplication::sendEvent(&widget, &move);
    QWheelEvent wheel(QPointF(20, 30), QPointF(20, 30), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
    EXPECT_EQ(viewport.GetMouseX(), 20);
    EXPECT_EQ(viewport.GetMouseY(), 30);
    EXPECT_EQ(viewport.GetMouseAxis(1), -1);
    EXPECT_EQ(app.Take(), (Calls{"unicode 281", "key 281", "key up 281", "unicode 270", "unicode 33",
                                 "key 49", "key up 49", "press 4"}));
    widget.SetViewPort(nullptr);
}
