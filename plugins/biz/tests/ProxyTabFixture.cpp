/*
 * Starts the X server, the cloud service, the framework and both plug-ins once for the suite, then
 * gives the tests access to the managers behind them. A start that goes wrong only leaves a text
 * in the shared Tab; SetUp turns it into a failure of each test. Around every test the camera is
 * put back, open projects are closed and the captured Qt messages are checked. ServiceProject
 * builds a project, uploads it and closes it, and OpenAndWait opens it again through the command
 * that the tests use.
 */
#include "plugins/biz/tests/ProxyTabFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QUuid>
#include <QVector3D>
#include <QWidget>

#include <memory>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "framework/kernel/IBizMgr.h"
#include "framework/kernel/IFramework.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/biz/IBizHub.h"
#include "plugins/biz/tests/TabBoxWorld.h"
#include "plugins/engine/widget/IUnigineWidget.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

// Also limits FaceTheRedBox, which waits for the world to be drawn.
constexpr int kStartTimeoutMs = 90000;
constexpr int kLoadTimeoutMs = 30000;

// Members are destroyed in reverse order, so the X server, declared first, outlives the rest. The
// frame is a plain pointer and is deleted through its widget in TearDownTestSuite.
struct Tab {
    XvfbServer xvfb;
    QtMessageCapture messages;
    std::unique_ptr<LocalCloud::testing::ServerProcess> service;
    TempDir root{"proxy-tab"};
    BIZHUB::IBizHub* frame = nullptr;
    std::string failure;
};
Tab* tab = nullptr;

// Gives null both for an unknown name and for an object of another type, so callers can poll it
// while the plug-ins load.
template <class T>
T* Mgr(const char* name) {
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

}  // namespace

void ProxyTab::SetUpTestSuite() {
    tab = new Tab;
    std::string& failure = tab->failure;
    // The display and the world's data have to be there before the framework starts. Both helpers
    // write their reason into failure.
    if (!qtTestAppOnXvfb(tab->xvfb, failure, "1280x800x24") || !LayBoxWorld(failure)) return;
    tab->service = std::make_unique<LocalCloud::testing::ServerProcess>(LocalCloud::testing::TestSeed());
    // Assigning inside void(...) stores the reason and leaves the function in one statement; the
    // steps below do the same.
    if (!tab->service->Started()) return void(failure = tab->service->Error());
    qApp->setProperty("ipcServer", "home");
    qApp->setProperty("x", 0);
    qApp->setProperty("y", 0);
    qApp->setProperty("w", 1000);
    qApp->setProperty("h", 700);
    // The address is known only once the service runs, which is why the service starts before the
    // framework.
    qApp->setProperty("serverAddr", QString::fromStdString(tab->service->Url()));
    QORA::IFramework* framework = QORA::GetFramework();
    framework->Init();
    QORA::IFuncPlugMgr* plugs = framework->GetFuncPlugMgr();
    // The engine plug-in goes first, and the business plug-in isn't tried if that fails, so
    // LastError belongs to the one that failed.
    if (plugs->LoadPlug(ZK_ENGINE_PLUG).isEmpty() || plugs->LoadPlug(ZK_BIZ_PLUG).isEmpty())
        return void(failure = plugs->LastError().toStdString());
    auto* biz = Mgr<BIZHUB::IBizMgr>("BIZHOST_MGR");
    if (!biz || !Proxy() || !Undo()) return void(failure = "the business managers are missing");
    tab->frame = biz->CreateVistrelFrame();
    biz->GetViewContext()->SetFrame(tab->frame);
    // Ready means that the red box is seen in the middle of the view. The pointers are tested
    // first because they are null while the engine starts; without a widget EnginePixel gives an
    // invalid colour, which isn't red.
    if (!waitUntil([] { return Engine() && Db() && Db()->GetDrawMgr() && EnginePixel(EngineCentre()) == QColor(255, 0, 0); },
                   kStartTimeoutMs))
        return void(failure = "the engine did not show its world");
    if (!Proxy()->LoginByToken(ZKSmartDB::testing::CloudClientTest::demoToken, QString()))
        return void(failure = "no login at the local cloud service");
    // Drops what was logged during the start, or the first test would be failed for it.
    tab->messages.clear();
}

void ProxyTab::TearDownTestSuite() {
    // The widget goes while the plug-ins are still loaded, and the Tab with its X server goes
    // last. The frame is null if the start stopped early.
    if (tab->frame) delete tab->frame->GetWidget();
    QORA::GetFramework()->GetFuncPlugMgr()->UnloadAll();
    delete tab;
}

void ProxyTab::SetUp() {
    // A fatal failure in SetUp makes googletest skip the test body, but TearDown still runs and so
    // tests the text again.
    if (!tab->failure.empty()) FAIL() << tab->failure;
    ASSERT_TRUE(FaceTheRedBox());
    Proxy()->AddObserver(&recorder, 5);
}

void ProxyTab::TearDown() {
    if (!tab->failure.empty()) return;
    // Removed before the projects close, so their closing isn't recorded, and before the recorder
    // dies with the test object.
    Proxy()->RemoveObserver(&recorder);
    for (const QString& guid : Proxy()->GetProjectStack()) Proxy()->CloseProject(guid);
    // Everything but debug output counts, info messages included.
    for (const QtMessageCapture::Message& message : tab->messages.messages())
        if (message.type != QtDebugMsg) ADD_FAILURE() << message.text.toStdString();
    tab->messages.clear();
}

bool ProxyTab::FaceTheRedBox() {
    // A flight of the test before may still be under way: the player has to stay put.
    using namespace ZKIM::GeometryPrimitiveResource;
    // Counts red looks in a row, since a flight may pass a view with a red centre. After 29 red
    // looks, one of another colour sets the count back to 0 and places the camera again; only the
    // 30th in a row ends the wait.
    int steadyLooks = 0;
    return waitUntil(
        [&] {
            if (EnginePixel(EngineCentre()) == QColor(255, 0, 0)) return ++steadyLooks >= 30;
            steadyLooks = 0;
            Engine()->SetCameraPosition(CZKIMPosition(-10, 0, 0));
            Engine()->SetCameraDirection(CZKIMVector(1, 0, 0), CZKIMVector(0, 0, 1));
            return false;
        },
        kStartTimeoutMs);
}

BIZHUB::IProjectProxyMgr* ProxyTab::Proxy() {
    return Mgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
}

BIZHUB::IEditorMementoMgr* ProxyTab::Undo() {
    return Mgr<BIZHUB::IEditorMementoMgr>(BIZHUB::kUndoRedoMgrName);
}

QORA::UNIGINE::IUnigineProjectMgr* ProxyTab::Projects() {
    return Mgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
}

QORA::UNIGINE::ICompMgr* ProxyTab::Comps() {
    return Mgr<QORA::UNIGINE::ICompMgr>(QORA::UNIGINE::kCompMgrName);
}

QORA::UNIGINE::IUnigineContextMgr* ProxyTab::Contexts() {
    return Mgr<QORA::UNIGINE::IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
}

// Null until the context manager and its context exist, so it can be polled during the start.
ZKSmartUnigine::IZKUNEngineMgr* ProxyTab::Engine() {
    ZKSmartUnigine::IZKUNContext* context = Contexts() ? Contexts()->GetEngineContext() : nullptr;
    return context ? context->GetEngineMgr() : nullptr;
}

ZKSmartDB::IZKDBProjMgr* ProxyTab::Db() {
    return ZKSmartDB::GetIDBDirector()->GetProjMgr();
}

LocalCloud::testing::ServerProcess& ProxyTab::Service() {
    return *tab->service;
}

bool ProxyTab::Exec(const char* command, const QVariant& param) {
    return QORA::GetFramework()->GetCommandMgr()->Exec(QString::fromLatin1(command), param);
}

QString ProxyTab::Root() {
    return QString::fromStdWString(tab->root.wide());
}

// Returns an empty string if any step fails, which the tests check before they go on. A project
// left open by such a failure is closed in TearDown.
QString ProxyTab::ServiceProject(const QList<QVector3D>& boxes) {
    using namespace ZKIM::GeometryPrimitiveResource;
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QORA::UNIGINE::SProjectCreateInfo info;
    info.name = L"service project";
    info.type = L"CIM";
    info.rootDir = tab->root.wide();
    info.location = CZKIMPosition(121.5, 31.2, 0);
    // The project has to be open and ready before components can be created in it.
    if (!Projects()->CreateProject(info, guid) || !OpenAndWait(guid)) return {};
    for (const QVector3D& centre : boxes)
        Comps()->CreateBoxComp(guid, CZKIMVector(2, 2, 2),
                               translate_transf(CZKIMVector(centre.x(), centre.y(), centre.z())), true);
    ZKSmartFormat::SZKFTGuid record;
    record.SetText(guid.toStdWString());
    // Saved first, so that the upload includes the boxes just made.
    if (!Proxy()->SaveProject(guid) || !Db()->UploadProj(record, tab->root.wide(), true, nullptr)) return {};
    // Closed in the tab and then in the project manager, so a later OpenAndWait starts from a
    // project that isn't open.
    Exec("CLOSEPROJECT", guid);
    Projects()->CloseProject(guid, true);
    return guid;
}

bool ProxyTab::OpenAndWait(const QString& guid) {
    // A recorder of its own, added before the command so that a notification sent during Exec
    // isn't missed. It lives on the stack and has to be removed on failure too.
    ProxyRecorder ready;
    Proxy()->AddObserver(&ready, 9);
    const bool opened = Exec("OPENPROJECT", guid) &&
                        waitUntil([&] { return ready.lines.contains("Ready(" + guid + ")"); }, kLoadTimeoutMs);
    Proxy()->RemoveObserver(&ready);
    return opened;
}

QStringList ProxyTab::CompsOf(const QString& guid) {
    QStringList guids;
    Comps()->GetAllCompGuids(guid, guids, QString());
    return guids;
}

// Gives (0, 0) without a widget; EnginePixel then answers with an invalid colour.
QPoint ProxyTab::EngineCentre() {
    QORA::UNIGINE::IUnigineWidget* widget = Contexts() ? Contexts()->GetUnigineWidget() : nullptr;
    return widget ? widget->GetWidget()->rect().center() : QPoint();
}

// Grabs the whole screen, so the point is mapped to screen coordinates first, and a window over
// the engine widget would be read instead of it. A point off the screen gives an invalid colour
// and a Qt warning, which TearDown reports as a failure.
QColor ProxyTab::EnginePixel(const QPoint& point) {
    QORA::UNIGINE::IUnigineWidget* widget = Contexts() ? Contexts()->GetUnigineWidget() : nullptr;
    if (!widget) return {};
    const QPoint global = widget->GetWidget()->mapToGlobal(point);
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(global);
}
