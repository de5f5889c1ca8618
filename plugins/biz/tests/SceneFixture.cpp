/*
 * Runs the engine and business plug-ins on a virtual X server with one project loaded, and lets
 * tests place boxes and work on them with mouse and keyboard. One Host is shared by all suites
 * built on BizScene; an error in its start is kept as text and fails each test in SetUp. A test
 * adds a box, gets its pixel by projecting the box's top through the camera, and sends events
 * there. After each of these steps Frames lets the engine run on, so that the next step sees the
 * result. TearDown removes the boxes and fails the test on captured Qt messages.
 */
#include "plugins/biz/tests/SceneFixture.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <filesystem>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IFramework.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/db/TestValues.h"
#include "testing/engine/BoxWorld.h"
#include "testing/engine/EngineData.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

using QORA::UNIGINE::IComp;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

namespace {

constexpr int kStartTimeoutMs = 90000;
constexpr int kWaitMs = 20000;
// The ground the boxes stand on, seen from above at an angle.
const CZKIMPosition kGround(1000, 1000, 0);

struct LoadObserver : QORA::UNIGINE::IProjectObserver {
    void OnProjectLoaded(const QString& guid) override { loaded.append(guid); }
    QStringList loaded;
};

// Only grows; Frames works with the difference between two readings.
struct FrameCounter : ZKSmartUnigine::IZKUNContextObserver {
    void OnUpdate() override { ++frames; }
    int frames = 0;
};

struct Host {
    XvfbServer xvfb;
    QtMessageCapture messages;
    TempDir temp{"biz-scene"};
    LoadObserver loads;
    FrameCounter frames;
    FakeProjectProxy* proxy = nullptr;
    std::string failure;
};
// Set by the first suite and kept for those that follow.
Host* host = nullptr;

template <class T>
T* Mgr(const char* name) {
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

QORA::UNIGINE::IUnigineContextMgr* ContextMgr() {
    return Mgr<QORA::UNIGINE::IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
}

// Tests no pointer, so it can be called only once the engine context exists; the wait in
// SetUpTestSuite checks for that first.
ZKSmartUnigine::IZKUNEngineMgr* EngineMgr() {
    return ContextMgr()->GetEngineContext()->GetEngineMgr();
}

bool LayBoxWorld(std::string& reason) {
    const std::filesystem::path data = QCoreApplication::applicationDirPath().toStdString() + "/data";
    std::error_code error;
    // Clears what an earlier run left beside the program. With the error_code overload a failure
    // doesn't throw.
    std::filesystem::remove_all(data, error);
    if (!installEngineData(data, reason)) return false;
    // The comma expression stores the reason and returns false in one statement, as in
    // OpenProject.
    if (!writeBoxWorld(data, "default", "1 0 0")) return (reason = "the box world was not written", false);
    return true;
}

bool LoadIntoTab(const QString& guid, const QString& folder) {
    auto* projects = Mgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
    projects->OpenProjects({guid}, folder, false);
    // LoadProjects can return before the project is in, so the observer's report is awaited. This
    // needs host->loads to be registered already.
    return projects->LoadProjects({guid}) && waitUntil([&] { return host->loads.loaded.contains(guid); }, kWaitMs);
}

bool OpenProject(std::string& reason) {
    if (!ContextMgr()->InitProjMgr(QString())) return (reason = "the database did not start", false);
    ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    const ZKSmartFormat::SZKFTGuid guid = ZKSmartDB::testing::TestGuid(7);
    if (!db->CreateProj(guid, L"scene", L"CIM", CZKIMPosition(121.5, 31.2, 0), host->temp.wide()))
        return (reason = "no project", false);
    db->SaveChange();
    // Added before the load, or its report could be missed and the wait would run out.
    Mgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName)->AddProjectObserver(&host->loads);
    const QString text = QString::fromStdWString(guid.GetText());
    if (!LoadIntoTab(text, QString::fromStdWString(host->temp.wide())))
        return (reason = "the project did not load", false);
    // Set only after the load, as GetCurProject looks the project up by this GUID.
    host->proxy->current = text;
    return true;
}

void LookDown(const CZKIMPosition& ground = kGround) {
    // Two unit vectors at right angles: 0.25 + 0.75 = 1 for each, and their dot product is 0. The
    // view tilts 30 degrees from straight down, towards +y.
    const CZKIMVector direction(0, 0.5, -std::sqrt(0.75)), up(0, std::sqrt(0.75), 0.5);
    // For the ground point (1000, 1000, 0) the camera stands at (1000, 965, 60). The middle of the
    // view then meets the ground at y = 965 + 60 * 0.577, about 999.6, so the point appears almost
    // centred.
    EngineMgr()->SetCameraPosition(CZKIMPosition(ground.GetX(), ground.GetY() - 35, ground.GetZ() + 60));
    EngineMgr()->SetCameraDirection(direction, up);
}

}  // namespace

// Looks the record up at each call, so a change of current takes effect at once. The pointer stays
// null while the project manager isn't registered.
QSharedPointer<QORA::UNIGINE::IServerProjectModel> FakeProjectProxy::GetCurProject() {
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
    if (auto* projects = Mgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName))
        projects->GetProjectRecord(record, current, false);
    return record;
}

void BizScene::SetUpTestSuite() {
    // googletest calls this for every suite derived from BizScene, but the framework and the
    // engine are started only once.
    if (host) return;
    host = new Host;
    std::string& failure = host->failure;
    if (!qtTestAppOnXvfb(host->xvfb, failure, "1600x1000x24") || !LayBoxWorld(failure)) return;
    qApp->setProperty("ipcServer", "home");
    qApp->setProperty("x", 0);
    qApp->setProperty("y", 0);
    qApp->setProperty("w", 1280);
    qApp->setProperty("h", 768);
    QORA::IFramework* framework = QORA::GetFramework();
    framework->Init();
    host->proxy = new FakeProjectProxy;
    QORA::IFuncPlugMgr* plugs = framework->GetFuncPlugMgr();
    if (plugs->LoadPlug(ZK_ENGINE_PLUG).isEmpty()) return void(failure = plugs->LastError().toStdString());
    // Registered between the two plug-ins, so the proxy can already be found by name when the
    // business plug-in loads.
    framework->RegisterMgrObject(host->proxy);
    if (plugs->LoadPlug(ZK_BIZ_PLUG).isEmpty()) return void(failure = plugs->LastError().toStdString());
    // A context alone isn't enough; the world's name shows that a world is loaded.
    if (!waitUntil([] { return ContextMgr()->GetEngineContext() && !EngineMgr()->GetWorldName().empty(); },
                   kStartTimeoutMs))
        return void(failure = "the engine did not start");
    // Has to come before the first call of Frames, which would otherwise wait for a count that
    // doesn't move.
    ContextMgr()->GetEngineContext()->AddObserver(&host->frames);
    if (!OpenProject(failure)) return;
    LookDown();
    Selector()->SetEnable(true);
    // Forgets the messages of the start, so they don't count against the first test.
    host->messages.clear();
}

void BizScene::SetUp() {
    if (!host->failure.empty()) FAIL() << host->failure;
}

void BizScene::TearDown() {
    if (!host->failure.empty()) return;
    // Selection and filters belong to the shared selector and would reach the next test. They are
    // cleared while the selected boxes still exist.
    Selector()->SelectComps({});
    Selector()->ClearSelectFilters();
    Comps()->DeleteComps(made, false);
    // Lets the engine work off the deletion, so that messages it causes are still charged to this
    // test.
    Frames();
    for (const QtMessageCapture::Message& message : host->messages.messages())
        if (message.type != QtDebugMsg) ADD_FAILURE() << message.text.toStdString();
    host->messages.clear();
}

BizScene::LookingDownAt::LookingDownAt(const CZKIMPosition& ground) {
    LookDown(ground);
}

// Goes back to the default ground point, not to the view that was set before the constructor.
BizScene::LookingDownAt::~LookingDownAt() {
    LookDown();
}

bool BizScene::LoadProject(const QString& guid, const QString& folder) {
    return LoadIntoTab(guid, folder);
}

QWidget* BizScene::Widget() {
    return ContextMgr()->GetUnigineWidget()->GetWidget();
}

QORA::UNIGINE::ICompMgr* BizScene::Comps() {
    return Mgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
}

BIZHUB::IBizSceneMgr* BizScene::SceneMgr() {
    return Mgr<BIZHUB::IBizSceneMgr>("BIZSCENEMGR");
}

std::shared_ptr<BIZHUB::ISceneSelector> BizScene::Selector() {
    return SceneMgr()->GetSceneSelector();
}

QString BizScene::ProjGuid() {
    return host->proxy->current;
}

FakeProjectProxy& BizScene::Proxy() {
    return *host->proxy;
}

// Every box made here is noted in made, from which TearDown deletes it; a box created in another
// way has to be removed by the test. Returns null if the engine refuses the box.
IComp* BizScene::AddBox(double x, double y, double size) {
    const auto place = ZKIM::GeometryPrimitiveResource::translate_transf(CZKIMVector(x, y, 0));
    IComp* box = Comps()->CreateBoxComp(ProjGuid(), CZKIMVector(size, size, size), place, false);
    if (box) made.append(box->GetGuid());
    // Gives the engine time to take up the box before a test aims at it.
    Frames(10);
    return box;
}

// Boxes differ only in x. The four properties are written straight to the component's database
// record, not through the component manager.
IComp* BizScene::AddOnFloor(double x, const char* floor, const char* specialty, const char* mainType,
                           const char* subType) {
    IComp* box = AddBox(x, 1000);
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(box->GetGuid().toStdWString());
    ZKSmartDB::IZKDBComp* db = ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetComp(guid);
    db->SetFloor(QString::fromUtf8(floor).toStdWString());
    db->SetSpecialty(QString::fromUtf8(specialty).toStdWString());
    db->SetMainType(QString::fromUtf8(mainType).toStdWString());
    db->SetSubType(QString::fromUtf8(subType).toStdWString());
    return box;
}

// Projects a scene point as the camera does, so tests can aim at coordinates. It holds only for
// points in front of the camera, where depth is positive.
QPoint BizScene::PixelOf(const CZKIMPosition& point) {
    ZKSmartUnigine::SZKUNCameraInfo camera;
    EngineMgr()->GetCameraInfo(camera);
    const CZKIMVector offset = point - camera.position;
    // For these vector types * is the cross product and % the dot product. With the view of
    // LookDown this gives (1, 0, 0), so scene x runs to the right.
    const CZKIMVector right = camera.direction * camera.up;
    const double depth = offset % camera.direction;
    // Half the height seen at this depth, as fov is the vertical angle in radians; times the
    // aspect it is half the width.
    const double half = std::tan(camera.fov / 2) * depth;
    const double sx = (offset % right) / (half * camera.aspect), sy = (offset % camera.up) / half;
    // Maps -1..1 to the widget: with a width of 1280, sx = 0 gives 640 and sx = 0.5 gives 960. The
    // vertical term is turned round because pixel rows count downwards.
    return QPoint(int(std::lround((sx + 1) / 2 * Widget()->width())),
                  int(std::lround((1 - sy) / 2 * Widget()->height())));
}

QPoint BizScene::TopOf(IComp* box) {
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox bounds;
    box->GetBorderBox(bounds);
    const CZKIMPosition middle = bounds.MiddlePt();
    // Middle in x and y but the highest z, so the pixel lies on the top face, which the camera
    // sees from above.
    return PixelOf(CZKIMPosition(middle.GetX(), middle.GetY(), bounds.HighPt().GetZ()));
}

// Reads the screen and not the widget, hence the mapping to global coordinates.
QColor BizScene::Pixel(const QPoint& at) {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(Widget()->mapToGlobal(at));
}

void BizScene::Frames(int count) {
    // Counts from now on: at 100 frames a count of 2 waits for 102. Running out of time marks the
    // test as failed but doesn't stop it.
    const int until = host->frames.frames + count;
    EXPECT_TRUE(waitUntil([until] { return host->frames.frames >= until; }, kWaitMs));
}

namespace {

void SendMouse(QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers) {
    QWidget* widget = ContextMgr()->GetUnigineWidget()->GetWidget();
    const QPoint global = widget->mapToGlobal(at);
    // Moves the real cursor as well, so code that asks QCursor and code that reads the event get
    // the same position. The X server may need a moment, so the move is awaited before the event
    // is sent.
    QCursor::setPos(global);
    waitUntil([&] { return QCursor::pos() == global; }, kWaitMs);
    QMouseEvent event(type, at, global, button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

void BizScene::Press(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    SendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    Frames(2);
}

void BizScene::Release(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    // Qt gives the buttons held after the event, so the released one is no longer among them,
    // while a press includes its own.
    SendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    Frames(2);
}

void BizScene::Move(const QPoint& to, Qt::MouseButtons buttons) {
    // A move has no button that caused it; for a drag the caller passes the ones held down.
    SendMouse(QEvent::MouseMove, to, Qt::NoButton, buttons, {});
    Frames(2);
}

void BizScene::Click(const QPoint& at, Qt::KeyboardModifiers modifiers) {
    Press(at, modifiers);
    Release(at, modifiers);
}

void BizScene::Key(int key) {
    // Sent straight to the widget, so the key arrives without keyboard focus. sendEvent returns
    // after delivery, which is why the events may live on the stack.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &release);
    Frames(2);
}

// As a set it compares without regard to order, and a component given twice counts once.
std::set<std::wstring> BizScene::Ids(std::initializer_list<IComp*> comps) {
    std::set<std::wstring> ids;
    for (IComp* comp : comps) ids.insert(comp->GetGuid().toStdWString());
    return ids;
}
