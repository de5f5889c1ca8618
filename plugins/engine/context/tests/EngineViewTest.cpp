// The engine in the render widget of a window on a virtual X server, started
// by the context manager once for the program on a data folder beside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <time.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/earth/IZKUNEarth.h"
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/wrap/intersect/WorldIntersect.h"
#include "framework/kernel/IFramework.h"
#include "plugins/engine/context/CUnigineContextMgr.h"
#include "plugins/engine/widget/CViewport.h"
#include "plugins/engine/widget/IUnigineWidget.h"
#include "testing/XvfbServer.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

using namespace QORA::UNIGINE;
using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using CZKIMVector = ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

// The window and the engine's video mode share this size, so a widget point can be passed
// unchanged to the engine's picks; the centre is (160, 120).
constexpr int kWidth = 320, kHeight = 240;
constexpr int kStartTimeoutMs = 60000;

struct ReadyCounter : IUnigineContextCallBack {
    void OnContextReady() override { ++calls; }
    int calls = 0;
};

struct FrameCounter : ZKSmartUnigine::IZKUNContextObserver {
    void OnUpdate() override { ++frames; }
    int frames = 0;
};

// One window and one running engine serve the whole suite, so the tests inherit each other's
// camera, world and counters. These objects live at namespace scope because the static suite
// functions and the lambdas without captures need to reach them.
XvfbServer* xvfb = nullptr;
QWidget* window = nullptr;
ReadyCounter ready;
FrameCounter frameCounter;
// Empty means the set-up succeeded; otherwise it holds the reason that SetUp reports for each
// test.
std::string setUpFailure;

// The cast yields null when the framework has no such object or it is of another type, which
// TearDownTestSuite relies on after a set-up that stopped early.
IUnigineContextMgr* ContextMgr() {
    return dynamic_cast<IUnigineContextMgr*>(QORA::GetFramework()->GetMgrObject(kContextMgrName));
}

// The engine starts on "<program folder>/data/": laid afresh with the engine
// data and a red box as its startup world, at the window's size.
bool LayEngineData(std::string& reason) {
    const std::filesystem::path data = QCoreApplication::applicationDirPath().toStdString() + "/data";
    std::error_code error;
    // The overload with an error code does not throw, and a folder that is not there yet counts as
    // no error.
    std::filesystem::remove_all(data, error);
    if (!installEngineData(data, reason)) return false;
    // The comma expression stores the reason first and then returns false.
    if (!writeBoxWorld(data, "default", "1 0 0")) return (reason = "the box world was not written", false);
    std::ofstream(data / "engine.cfg") << "<config><item name=\"video_width\">" << kWidth
                                       << "</item><item name=\"video_height\">" << kHeight << "</item></config>";
    return true;
}

class EngineView : public ::testing::Test {
protected:
    // The order matters: the Qt application has to exist before LayEngineData asks for its folder,
    // the data has to lie there before the engine starts, and the manager has to be registered
    // before its widget is placed. Each failed step leaves its reason in setUpFailure and skips
    // the rest.
    static void SetUpTestSuite() {
        xvfb = new XvfbServer;
        if (!qtTestAppOnXvfb(*xvfb, setUpFailure) || !LayEngineData(setUpFailure)) return;
        QORA::GetFramework()->RegisterMgrObject(new CUnigineContextMgr);
        window = new QWidget;
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the render widget a child of the window, so deleting the window would
        // delete a widget still parented to it.
        layout->addWidget(ContextMgr()->GetUnigineWidget()->GetWidget());
        window->setGeometry(0, 0, kWidth, kHeight);
        window->show();
        // CreateViewport returning true only means that the start was accepted; the context counts
        // as usable once the callback has raised ready.calls. The frame counter is attached after
        // that, so it misses the frames before it.
        if (!ContextMgr()->CreateViewport(&ready)) setUpFailure = "the engine did not start";
        else if (!waitUntil([] { return ready.calls > 0; }, kStartTimeoutMs)) setUpFailure = "no context ready";
        else ContextMgr()->GetEngineContext()->AddObserver(&frameCounter);
    }
    // This also runs after a failed set-up, hence the null checks. The manager is unregistered
    // while the window still exists, and the X server goes last because the window needs its
    // display until it is deleted.
    static void TearDownTestSuite() {
        if (ContextMgr() && ContextMgr()->GetEngineContext())
            ContextMgr()->GetEngineContext()->RemoveObserver(&frameCounter);
        QORA::GetFramework()->UnRegisterMgrObject(kContextMgrName);
        delete window;
        delete xvfb;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences a
        // manager or context that never came up.
        if (!setUpFailure.empty()) FAIL() << setUpFailure;
    }

    static std::filesystem::path DataFolder() {
        return QCoreApplication::applicationDirPath().toStdString() + "/data";
    }
    static ZKSmartUnigine::IZKUNEngineMgr* EngineMgr() { return ContextMgr()->GetEngineContext()->GetEngineMgr(); }
    static QWidget* Widget() { return ContextMgr()->GetUnigineWidget()->GetWidget(); }
    static CZKIMPosition Camera() { return EngineMgr()->GetCameraPosition(); }
    // Lets the timer run a few frames.
    static void Frames() {
        // The target is relative to the current count: at 10 updates it waits for 13. It needs a
        // visible view, since the updates stop while the window is hidden or minimised.
        const int until = frameCounter.frames + 3;
        EXPECT_TRUE(waitUntil([until] { return frameCounter.frames >= until; }, kStartTimeoutMs));
    }
    static QColor ScreenPixel(const QPoint& at) {
        // Window id 0 grabs the whole screen, so the pixel is what the X server shows and not what
        // the widget believes it drew. The widget point is therefore mapped to screen coordinates
        // first.
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(Widget()->mapToGlobal(at));
    }
    static void Mouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held) {
        // The first button is the one that caused the event and the second set is what is held
        // afterwards: a move passes NoButton with the right button held, a release passes the
        // right button with nothing held.
        QMouseEvent event(type, at, Widget()->mapToGlobal(at), button, held, {});
        // sendEvent delivers the event before it returns, without going through the X server.
        QApplication::sendEvent(Widget(), &event);
    }
    static void Wheel(const QPoint& at) {
        // An angle delta of 120 is one notch of an ordinary mouse wheel, as Qt counts in eighths
        // of a degree.
        QWheelEvent wheel(QPointF(at), QPointF(Widget()->mapToGlobal(at)), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Widget(), &wheel);
    }
    // This counts frames the viewport has drawn, while frameCounter counts the engine's update
    // calls; the idle test checks the two separately.
    static int Drawn() { return ContextMgr()->GetViewport()->FramesDrawn(); }
    // Waits until the view has drawn what there was to draw.
    static bool Settled() {
        return waitUntil([] { return ContextMgr()->GetViewport()->IsIdle(); }, kStartTimeoutMs);
    }
    static double CpuSeconds() {
        // The clock sums the CPU time of all threads of the process, so work on engine threads
        // counts too. For example, 1 s and 500000000 ns give 1.5.
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }
};

}  // namespace

TEST_F(EngineView, TheWindowShowsTheEnginesFrameOfTheStartupWorld) {
    EXPECT_EQ(ready.calls, 1);
    const QPoint centre(kWidth / 2, kHeight / 2);
    // The capture is repeated until the colour matches, because the first frame may reach the
    // screen some time after the context is ready.
    EXPECT_TRUE(waitUntil([&] { return ScreenPixel(centre) == QColor(255, 0, 0); }, kStartTimeoutMs))
        << ScreenPixel(centre).name().toStdString();
    EXPECT_NE(ScreenPixel(QPoint(4, 4)), QColor(255, 0, 0)) << "the box leaves the corner to the sky";
}

TEST_F(EngineView, RightDragTurnsTheCameraAndArrowKeysTurnIt) {
    CZKIMVector before, up, after;
    EngineMgr()->GetCameraDirection(before, up);
    const QPoint start(kWidth / 2, kHeight / 2);
    Mouse(QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    // Frames run between press, move and release so that the engine updates with each state before
    // the next event arrives.
    Frames();
    Mouse(QEvent::MouseMove, start + QPoint(40, 0), Qt::NoButton, Qt::RightButton);
    Frames();
    Mouse(QEvent::MouseButtonRelease, start + QPoint(40, 0), Qt::RightButton, Qt::NoButton);
    Frames();
    EngineMgr()->GetCameraDirection(after, up);
    // For unit directions a difference of 1e-3 is a turn of about 0.06 degrees, enough to tell a
    // real turn from rounding.
    EXPECT_GT((before - after).len(), 1e-3) << "the drag turns the view";

    // The direction after the drag becomes the new starting point, so the key's turn is measured
    // alone. The key stays down over several updates before it is released.
    before = after;
    QTest::keyPress(Widget(), Qt::Key_Left);
    Frames();
    QTest::keyRelease(Widget(), Qt::Key_Left);
    Frames();
    EngineMgr()->GetCameraDirection(after, up);
    EXPECT_GT((before - after).len(), 1e-4) << "the arrow key turns the view";
}

TEST_F(EngineView, WheelZoomsTowardsThePointUnderTheCursor) {
    const QPoint cursor(kWidth / 2 + 10, kHeight / 2 - 5);
    CZKIMPosition target;
    // The target is picked before the wheel moves the camera, since the same pixel may meet
    // another point afterwards. A miss ends the test because the target would mean nothing.
    ASSERT_TRUE(EngineMgr()->PickPoint(cursor.x(), cursor.y(), target)) << "the box lies under the cursor";
    const CZKIMPosition before = Camera();
    Mouse(QEvent::MouseMove, cursor, Qt::NoButton, Qt::NoButton);
    Wheel(cursor);
    Frames();
    const CZKIMPosition after = Camera();
    // The camera must come nearer by more than 0.05: from a distance of 10 it has to end below
    // 9.95.
    EXPECT_LT(after.DistToPt(target), before.DistToPt(target) - 0.05);
    // Both vectors are normalised, so only the direction of the move is compared and not the
    // length of the wheel step.
    const CZKIMVector moved = (after.AsVector() - before.AsVector()).normalise();
    const CZKIMVector towards = (target.AsVector() - before.AsVector()).normalise();
    EXPECT_TRUE(moved.IsEqual(towards, 1e-3)) << "moved along " << moved.GetX() << " " << moved.GetY() << " "
                                               << moved.GetZ();
}

TEST_F(EngineView, WheelOverTheSkyZoomsAlongTheCursorsRay) {
    const QPoint cursor(6, 6);
    CZKIMPosition target;
    ASSERT_FALSE(EngineMgr()->PickPoint(cursor.x(), cursor.y(), target)) << "only the sky lies under the cursor";
    Mouse(QEvent::MouseMove, cursor, Qt::NoButton, Qt::NoButton);
    Frames();
    Unigine::Math::dvec3 p0, p1;
    // The ray is taken before the wheel event, while the camera still stands where the zoom
    // starts; its direction is p1 - p0.
    ASSERT_TRUE(ZKSmartUnigine::ScreenRay(cursor.x(), cursor.y(), p0, p1));
    const CZKIMPosition before = Camera();
    Wheel(cursor);
    Frames();
    const CZKIMVector moved = (Camera().AsVector() - before.AsVector()).normalise();
    const Unigine::Math::dvec3 ray = Unigine::Math::normalize(p1 - p0);
    EXPECT_TRUE(moved.IsEqual(CZKIMVector(ray.x, ray.y, ray.z), 1e-3))
        << "moved along " << moved.GetX() << " " << moved.GetY() << " " << moved.GetZ() << ", the ray is " << ray.x
        << " " << ray.y << " " << ray.z;
}

// An unchanged view draws (almost) nothing; input draws at once, and a hidden
// view runs no frames at all.
TEST_F(EngineView, AnIdleViewDrawsAlmostNothingAndInputDrawsAtOnce) {
    // Whatever earlier tests left to draw must be finished first, or it would count as idle
    // frames.
    ASSERT_TRUE(Settled());
    const int idleFrom = Drawn();
    const double cpuFrom = CpuSeconds();
    runEventsFor(1000);
    const int idleFrames = Drawn() - idleFrom;
    const double cpu = CpuSeconds() - cpuFrom;
    RecordProperty("idle_frames_per_second", idleFrames);
    RecordProperty("idle_cpu_percent", int(cpu * 100));
    // Over one second up to two frames are tolerated, so an occasional refresh does not fail the
    // test.
    EXPECT_LE(idleFrames, 2) << "frames of an unchanged picture";
    EXPECT_LT(cpu, 0.5) << "CPU seconds of an idle second";
    const int viewFrom = Drawn();
    ContextMgr()->SetViewParam(IUnigineContextMgr::MoveSpeed, "3");
    EXPECT_TRUE(waitUntil([viewFrom] { return Drawn() > viewFrom; })) << "a new view parameter is drawn";
    ASSERT_TRUE(Settled());

    const QPoint start(kWidth / 2, kHeight / 2);
    Mouse(QEvent::MouseButtonPress, start, Qt::RightButton, Qt::RightButton);
    for (int step = 1; step <= 5; ++step) {
        // The count is taken anew before each move, so every step has to bring a frame of its own.
        // The steps reach 4, 8, 12, 16 and 20 pixels, and the release comes at the last of them.
        const int before = Drawn();
        Mouse(QEvent::MouseMove, start + QPoint(4 * step, 0), Qt::NoButton, Qt::RightButton);
        EXPECT_TRUE(waitUntil([before] { return Drawn() > before; }, kStartTimeoutMs)) << "a drag step is drawn";
    }
    Mouse(QEvent::MouseButtonRelease, start + QPoint(20, 0), Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(Settled());

    window->hide();
    // The update counter is used here instead of Drawn(), as it would also reveal updates that
    // draw nothing.
    const int hiddenFrom = frameCounter.frames;
    runEventsFor(300);
    EXPECT_EQ(frameCounter.frames, hiddenFrom) << "no frame runs while the view is hidden";
    const int shownFrom = Drawn();
    window->show();
    EXPECT_TRUE(waitUntil([shownFrom] { return Drawn() > shownFrom; }, kStartTimeoutMs)) << "shown, it draws again";

    window->showMinimized();
    ASSERT_TRUE(waitUntil([] { return window->isMinimized(); }));
    const int minimisedFrom = frameCounter.frames;
    runEventsFor(300);
    EXPECT_EQ(frameCounter.frames, minimisedFrom) << "no frame runs while the window is minimised";
    const int restoredFrom = Drawn();
    window->showNormal();
    EXPECT_TRUE(waitUntil([restoredFrom] { return Drawn() > restoredFrom; }, kStartTimeoutMs))
        << "restored, it draws again";
}

TEST_F(EngineView, RoamModesPickTheirPlayerAndNeedTheirTargetNode) {
    auto* engineMgr = dynamic_cast<ZKSmartUnigine::CZKUNEngineMgr*>(EngineMgr());
    ASSERT_TRUE(engineMgr);
    // The mode is read afresh at each call. Roam modes and player modes are numbered differently:
    // roam mode 1 gives player 1, 2 gives 3 and 4 gives 0, while a mode whose node is missing
    // leaves the current player in place.
    const auto mode = [&] { return engineMgr->GetPlayerController()->GetPlayerMode(); };
    ContextMgr()->SetRoamMode(1);
    EXPECT_EQ(mode(), 1);
    ContextMgr()->SetRoamMode(5);
    EXPECT_EQ(mode(), 1) << "no \"zk_plane\" in the world";
    ContextMgr()->SetRoamMode(3);
    EXPECT_EQ(mode(), 1) << "no \"zk_car\" in the world";
    ContextMgr()->SetRoamMode(2);
    EXPECT_EQ(mode(), 3);
    ContextMgr()->SetRoamMode(4);
    EXPECT_EQ(mode(), 0);
}

TEST_F(EngineView, PicksFindNothingWhereNothingIsAndNothingBeforeTheEngineRuns) {
    EXPECT_EQ(ContextMgr()->PickVirObj(kWidth / 2, kHeight / 2).GetText(), L"");
    EXPECT_EQ(ContextMgr()->PickVirObj(kWidth / 2, kHeight / 2).text, L"none");
    // This second manager is neither registered nor started, so its picks and getters must give
    // their empty answers, and the two setters must simply return.
    CUnigineContextMgr idle;
    EXPECT_EQ(idle.PickByScreen(1, 1).text, L"none");
    EXPECT_EQ(idle.PickVirObj(1, 1).text, L"none");
    EXPECT_EQ(idle.GetViewParam(IUnigineContextMgr::DayTime), "");
    idle.SetRoamMode(1);
    idle.SetViewParam(IUnigineContextMgr::DayTime, "0.25");
    EXPECT_FALSE(idle.CreateViewport(nullptr));
    EXPECT_EQ(idle.LastError(), "no render widget before PostInit");
    // The suite's own manager already runs the engine, so a second start is refused with an error
    // of its own.
    EXPECT_FALSE(ContextMgr()->CreateViewport(nullptr));
    EXPECT_EQ(ContextMgr()->LastError(), "the engine runs already");
}

TEST_F(EngineView, ProjectManagerGetsTheEngineContextOrTheFailureIsLogged) {
    // The capture has to exist before the call whose message it counts.
    QtMessageCapture messages;
    EXPECT_FALSE(ContextMgr()->InitProjMgr("ftp://127.0.0.1"));
    EXPECT_EQ(messages.count("GetIDBDirector->InitProjMgr(ftp://127.0.0.1) failed!!"), 1);
    EXPECT_TRUE(ContextMgr()->LastError().startsWith("the model database refused ftp://127.0.0.1: "))
        << ContextMgr()->LastError().toStdString();
    ASSERT_TRUE(ContextMgr()->InitProjMgr("http://127.0.0.1:18080"));
    ZKSmartDB::IZKDBDrawMgr* drawMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetDrawMgr();
    ASSERT_TRUE(drawMgr);
    EXPECT_EQ(drawMgr->GetContext(), ContextMgr()->GetEngineContext());
}

// Last: it loads another world, with weather.
TEST_F(EngineView, LaterWorldsDoNotCallBackAndViewParametersReachTheEarthAndThePlayer) {
    ASSERT_TRUE(writeBoxWorld(DataFolder(), "weather", "0 0 1", true));
    struct WorldCounter : ZKSmartUnigine::IZKUNContextObserver {
        void OnWorldLoaded() override { ++worlds; }
        int worlds = 0;
    } counter;
    ContextMgr()->GetEngineContext()->AddObserver(&counter);
    ContextMgr()->GetEngineContext()->LoadWorld(L"weather");
    // The result is kept instead of asserted at once: a failed ASSERT returns from the test, and
    // the engine would keep a pointer to the local counter. The observer is therefore removed
    // first.
    const bool loaded = waitUntil([&] { return counter.worlds > 0; });
    ContextMgr()->GetEngineContext()->RemoveObserver(&counter);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ready.calls, 1);

    // Each case sets a value and names the text expected back; kind 9 is given "7" and still reads
    // "0".
    const struct {
        int kind;
        const char* value;
        const char* read;
    } cases[] = {{IUnigineContextMgr::DayTime, "0.5", "0.5"},     {IUnigineContextMgr::Cloud, "0.25", "0.25"},
                 {IUnigineContextMgr::Rain, "0.75", "0.75"},      {IUnigineContextMgr::Wind, "3", "3"},
                 {IUnigineContextMgr::MoveSpeed, "12.5", "12.5"}, {9, "7", "0"}};
    for (const auto& c : cases) {
        ContextMgr()->SetViewParam(c.kind, c.value);
        EXPECT_EQ(ContextMgr()->GetViewParam(c.kind), c.read) << c.kind;
    }
    // The day time is a fraction of a day, so the 0.5 set above is 0.5 * 24 = 12 hours on the
    // earth's clock.
    EXPECT_DOUBLE_EQ(ContextMgr()->GetEngineContext()->GetEarth()->GetTime(), 12.0);
}
