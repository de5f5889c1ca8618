/*
 * Starts a whole editor tab inside the test program and gives tests the means to operate it: a
 * virtual display with a compositor, a local service with seeded GIS data, and the engine,
 * business and editor plug-ins. All of this lives in one Tab object, made by the first suite and
 * taken down by a global test environment after the last. The start is strictly ordered, because
 * each stage uses the one before, and the first failure is stored so that every test reports it.
 * Tests then find QML items by name, click or fill them, and read colours from the screen. After
 * each test, captured warnings that were not announced beforehand count as failures.
 */
#include "plugins/editor/core/tests/ContentTab.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWidget>
#include <QResource>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/biz/IMessageBoxMgr.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/biz/tests/TabBoxWorld.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CVXMConvertMgr.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/context/IUnigineContextMgr.h"
#include "plugins/engine/widget/IUnigineWidget.h"
#include "testing/XvfbServer.h"
#include "testing/engine/LogCapture.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/I3sLayerWriter.h"
#include "testing/qt/HomePageStandIn.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "tools/sample_data/TiledCity.h"

namespace {

// The longer limit covers opening the project and the first tool panels during the start; the
// shorter one covers waits inside tests, such as clicks, steady pixels and reopening.
constexpr int kStartTimeoutMs = 90000;
constexpr int kLoadTimeoutMs = 60000;
// The layer "city" and the matrix set EPSG:4326 must agree with the "wmts" entry in ServiceSeed,
// which describes the same layer to the service.
const char* const kMapLayerUrl =
    "{pub}/wmts?service=WMTS&version=1.0.0&layer=city&style=default&tilematrixset=EPSG:4326&format=image/png";

// Members are destroyed in reverse order, so the service and the home page go first and the
// virtual display last, after the compositor that draws on it.
struct Tab {
    XvfbServer xvfb;
    QtMessageCapture messages;
    QProcess compositor;
    // The editor's channel ends the program when its home page is missing or goes.
    std::unique_ptr<HomePageStandIn> home;
    std::unique_ptr<LocalCloud::testing::ServerProcess> service;
    QString project;
    std::string failure;
    // Parts of the warnings the running test expects.
    QStringList expected;
};
// Set before the first step of the start, so it is non-null after a failed one too; whether the
// tab is usable is told by its failure text.
Tab* tab = nullptr;

template <class T>
T* Mgr(const char* name) {
    // Null both when no manager has that name, for instance before its plug-in is loaded, and when
    // the object is of another type.
    return dynamic_cast<T*>(QORA::GetFramework()->GetMgrObject(QString::fromLatin1(name)));
}

QString DataRoot() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

// Hears the proxy's ready projects.
class ReadyRecorder : public BIZHUB::CProjectProxyObserver {
public:
    void OnProjectReady(const QString& guid) override { ready.append(guid); }
    // Collected instead of handled at once, so a project that becomes ready during a blocking call
    // is still found by the wait that follows. The observer must be removed before the recorder
    // goes out of scope.
    QStringList ready;
};

// Goes through the visual children, depth first, and returns the first match or null.
QQuickItem* FindItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindItem(child, name)) return found;
    return nullptr;
}

// A new BIM project of the service, its local copy gone; "" with the failure set.
QString MakeServiceProject(std::string& failure) {
    QORA::UNIGINE::IUnigineProjectMgr* projects = Mgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
    const QString guid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QORA::UNIGINE::SProjectCreateInfo info;
    info.name = L"content project";
    info.type = L"BIM";
    info.rootDir = DataRoot().toStdWString();
    info.location = ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0);
    // The login has to succeed before the project is created, and || skips the creation if it does
    // not. The comma expression stores the reason and then returns the empty text that callers
    // take as failure.
    if (!projects->LoginByToken(ZKSmartDB::testing::CloudClientTest::demoToken, QString()) ||
        !projects->CreateProject(info, guid))
        return failure = "the tab's project was not made: " + projects->LastError().toStdString(), QString();
    // Stays null if the lookup brings no record, which the condition below checks before using it.
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
    projects->GetProjectRecord(record, guid, false);
    ZKSmartFormat::SZKFTGuid id;
    id.SetText(guid.toStdWString());
    ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    // Saving comes before uploading, so that the service receives the finished project; each step
    // runs only if the one before succeeded.
    if (!record || !record->SaveChange() || !db->UploadProj(id, DataRoot().toStdWString(), true, nullptr))
        return failure = "the tab's project was not uploaded", QString();
    // Closed again so that the editor plug-in opens the project itself, by the GUID passed to it
    // as tabName.
    projects->CloseProject(guid, true);
    return guid;
}

// The test seed with the published GIS layers of each kind, the map layer "city" and the model library.
std::string ServiceSeed(std::string& failure) {
    // Starts from the common test seed; insert replaces a value that is already stored under the
    // same key.
    QJsonObject seed = QJsonDocument::fromJson(QByteArray::fromStdString(LocalCloud::testing::TestSeed())).object();
    const auto layer = [](const char* id, const char* type, const char* url) {
        return QJsonObject{{"id", id}, {"type", type}, {"name", id}, {"url", url}};
    };
    // Each id doubles as the layer's name. The address of "city" ends in gis/files/city, the
    // folder that WriteGisData fills.
    seed.insert("gisLayers", QJsonArray{layer("dem", "terrain", "{pub}/gis/terrain/dem"),
                                        layer("citymap", "tif", kMapLayerUrl),
                                        layer("city", "tiles", "{pub}/gis/files/city")});
    seed.insert("wmts", QJsonArray{QJsonObject{{"identifier", "city"},
                                               {"dir", "city"},
                                               {"set", "EPSG:4326"},
                                               {"format", "image/png"},
                                               {"maxLevel", 18},
                                               {"bbox", QJsonArray{-1.0, -1.0, 1.0, 1.0}}}});
    // The empty text is the caller's sign of failure; the reason is already in the failure string.
    if (!LayModelLibrary(seed, failure)) return std::string();
    return QJsonDocument(seed).toJson(QJsonDocument::Compact).toStdString();
}

// The oblique photography "city" and the I3S layer "i3s" among the service's files.
bool WriteGisData(std::string& failure) {
    // The data folder belongs to the service process, so this can run only after the service has
    // been created. The photography must be written to "city" to match the seeded layer address,
    // while "i3s" has no entry among the seeded layers and has to be addressed by its path.
    const std::filesystem::path files = std::filesystem::path(tab->service->DataFolder()) / "gis" / "files";
    ZKSmartDB::testing::STiledCity city;
    city.columns = 10;
    city.rows = 10;
    city.spacing = 20.0;
    return city.Write(files / "city", failure) &&
           ZKSmartDB::testing::SI3sLayerWriter::Grid(2, 200.0, 1, 1500.0).Write(files / "i3s", failure);
}

}  // namespace

QString ContentTab::ServedUrl(const QString& relative) {
    return QString::fromStdString(tab->service->Url()) + relative;
}

void ContentTab::SetUpTestSuite() {
    // One tab for every suite of the program; it ends with the program's environment.
    if (tab) return;
    tab = new Tab;
    std::string& failure = tab->failure;
    // The application on the virtual display comes first, since the compositor and all windows
    // need that display. Both calls fill the failure text themselves, so returning is enough.
    if (!qtTestAppOnXvfb(tab->xvfb, failure, "1280x800x24") || !LayBoxWorld(failure)) return;
    // The frame is a translucent window over the engine's: a compositor blends them.
    tab->compositor.start(QStringLiteral("xcompmgr"), QStringList());
    if (!tab->compositor.waitForStarted()) return void(failure = "xcompmgr does not start (scripts/setup installs it)");
    const std::string seed = ServiceSeed(failure);
    if (seed.empty()) return;
    // The service takes its seed at construction, so the layers must be described before this
    // point, while their files can be written afterwards.
    tab->service = std::make_unique<LocalCloud::testing::ServerProcess>(seed);
    if (!tab->service->Started()) return void(failure = tab->service->Error());
    if (!WriteGisData(failure)) return;
    if (!QResource::registerResource(QStringLiteral(ZK_EDITOR_RCC))) return void(failure = "no " ZK_EDITOR_RCC);
    tab->home = std::make_unique<HomePageStandIn>(QStringLiteral("zk-content-"));
    // Settings are left as properties on the application object before the framework and plug-ins
    // start. The rectangle from 0, 0 to 1280, 800 equals the size of the virtual screen, so the
    // frame covers it completely.
    qApp->setProperty("ipcServer", tab->home->name());
    qApp->setProperty("x", 0);
    qApp->setProperty("y", 0);
    qApp->setProperty("w", 1280);
    qApp->setProperty("h", 800);
    qApp->setProperty("serverAddr", QString::fromStdString(tab->service->Url()));
    qApp->setProperty("token", ZKSmartDB::testing::CloudClientTest::demoToken);
    qApp->setProperty("projMode", "BIM");
    QORA::IFramework* framework = QORA::GetFramework();
    framework->Init();
    QORA::IFuncPlugMgr* plugs = framework->GetFuncPlugMgr();
    // The project below is made through the engine plug-in's manager and observed through the
    // business plug-in's proxy, so both are loaded now. The editor waits until the project exists.
    if (plugs->LoadPlug(ZK_ENGINE_PLUG).isEmpty() || plugs->LoadPlug(ZK_BIZ_PLUG).isEmpty())
        return void(failure = plugs->LastError().toStdString());
    tab->project = MakeServiceProject(failure);
    if (tab->project.isEmpty()) return;
    qApp->setProperty("tabName", tab->project);
    ReadyRecorder recorder;
    // Registered before the editor plug-in is loaded, because the project may become ready while
    // loading is still under way.
    Proxy()->AddObserver(&recorder, 9);
    // The engine cannot make its buffers while the edit frame takes over its widget.
    LogCapture startLog;
    // The result is kept instead of returning at once: the recorder is a local object and has to
    // leave the proxy before any return below.
    const bool loaded = !plugs->LoadPlug(ZK_EDITOR_PLUG).isEmpty();
    // The tab program's event loop starts after its plug-ins, which drops a quit asked for while they
    // started (the SDK manager's, with no SDK plug-in beside the test); without that every nested event
    // loop (a modal dialog's, a wait's) would end at once. One turn of the application's loop drops it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    const bool ready = loaded && waitUntil([&] { return recorder.ready.contains(tab->project); }, kStartTimeoutMs);
    Proxy()->RemoveObserver(&recorder);
    if (!loaded) return void(failure = plugs->LastError().toStdString());
    if (!ready || !Frame()) return void(failure = "the editor did not open its project");
    // The frame's first picture brings the tool panels.
    if (!waitUntil([] { return Item("roamItem") != nullptr; }, kStartTimeoutMs))
        return void(failure = "the editor made no tool panels after its first picture");
    // Drops what was logged during the start, so the first test answers only for its own messages.
    tab->messages.clear();
}

// Empty on purpose: the tab stays up for the next suite, and TabEnvironment ends it after all
// tests.
void ContentTab::TearDownTestSuite() {}

namespace {

class TabEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (!tab) return;
        // The plug-ins are unloaded while the service, home page and display they work with still
        // exist; deleting the tab takes those away. After a failed start the unloading is skipped.
        if (tab->failure.empty()) QORA::GetFramework()->GetFuncPlugMgr()->UnloadAll();
        tab->compositor.terminate();
        // Waits for the compositor to end while its display is still running.
        tab->compositor.waitForFinished();
        delete tab;
        tab = nullptr;
    }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object; the variable exists just to make the call happen.
[[maybe_unused]] ::testing::Environment* const tabEnvironment =
    ::testing::AddGlobalTestEnvironment(new TabEnvironment);

}  // namespace

void ContentTab::SetUp() {
    // FAIL returns from SetUp and the test body is skipped, so tests may rely on a completed
    // start.
    if (!tab->failure.empty()) FAIL() << tab->failure;
    // The tool panels share one place: one that an earlier test left open would cover this test's.
    QQuickItem* root = Frame() ? Frame()->rootObject() : nullptr;
    if (!root) return;
    // findChildren follows QObject ownership, not the visual tree that FindItem walks. A panel is
    // recognised by a name ending in "Item" and a close() method. The method is checked first
    // because invoking a missing one makes Qt print a warning, which TearDown would count as a
    // failure.
    for (QQuickItem* item : root->findChildren<QQuickItem*>())
        if (item->objectName().endsWith(QStringLiteral("Item")) && item->isVisible() &&
            item->metaObject()->indexOfMethod("close()") >= 0)
            QMetaObject::invokeMethod(item, "close");
}

void ContentTab::TearDown() {
    // TearDown also runs after a failed SetUp; there is no working tab to inspect then.
    if (!tab->failure.empty()) return;
    // Closed before the messages are examined, so warnings caused by closing still belong to this
    // test.
    if (auto* boxes = Mgr<BIZHUB::IMessageBoxMgr>("MessageBoxMgr"); boxes && boxes->IsVisible()) boxes->Close();
    // The conversion client's own lines of every converter session: connecting, retries and the end.
    const auto sessionLine = [](const QString& text) {
        return text == QStringLiteral("正在连接到进程") || text == QStringLiteral("连接成功") ||
               text.startsWith(QStringLiteral("Session socket error"));
    };
    // A part matches anywhere in the message. An empty part would match every message and switch
    // the check off for that test.
    const auto expected = [](const QString& text) {
        return std::any_of(tab->expected.begin(), tab->expected.end(),
                           [&](const QString& part) { return text.contains(part); });
    };
    // Debug and info lines pass; a warning or anything more severe fails the test unless it is a
    // session line or was expected.
    for (const QtMessageCapture::Message& message : tab->messages.messages())
        if (message.type != QtDebugMsg && message.type != QtInfoMsg && !sessionLine(message.text) &&
            !expected(message.text))
            ADD_FAILURE() << message.text.toStdString();
    tab->messages.clear();
    // Expectations hold for one test, so each test has to announce its own.
    tab->expected.clear();
}

BIZHUB::IProjectProxyMgr* ContentTab::Proxy() {
    return Mgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
}

QORA::UNIGINE::IUnigineProjectMgr* ContentTab::Projects() {
    return Mgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
}

Terrix::CVXMConvertMgr* ContentTab::Conversions() {
    return Mgr<Terrix::CVXMConvertMgr>("VXMConvertMgr");
}

LocalCloud::testing::ServerProcess& ContentTab::Service() {
    return *tab->service;
}

QString ContentTab::TabProject() {
    return tab->project;
}

// Gives an empty list both for a project without models and when the service record is not found.
QStringList ContentTab::Models() {
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
    Projects()->GetProjectRecord(record, tab->project, false);
    QStringList guids;
    QList<ZKSmartDB::IZKDBProj*> models;
    if (record) record->GetBimProjects(models);
    for (ZKSmartDB::IZKDBProj* model : models) guids.append(QString::fromStdWString(model->GetGuid().GetText()));
    return guids;
}

// Null until the editor has made its context and frame, which the start-up uses as one of its
// checks.
QQuickWidget* ContentTab::Frame() {
    Terrix::CEditorContextMgr* context = Terrix::FindEditorContext();
    return context ? context->frame() : nullptr;
}

// Searches anew on each call, so an item that QML has made again is found; a pointer kept from
// earlier could refer to a deleted one.
QQuickItem* ContentTab::Item(const QString& name) {
    QQuickWidget* frame = Frame();
    QQuickItem* root = frame ? frame->rootObject() : nullptr;
    return root ? FindItem(root, name) : nullptr;
}

bool ContentTab::Click(const QString& name) {
    // Shown, enabled and in the same place for a few looks: a list laid out again moves its rows.
    QQuickItem* item = nullptr;
    QPointF centre;
    int steadyLooks = 0;
    const bool steady = waitUntil(
        [&] {
            // Fetched at every look, because a list that is laid out again may replace its rows by
            // new items.
            item = Item(name);
            if (!item || !item->isVisible() || !item->isEnabled()) return false;
            const QPointF now = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            // The first look at a new place sets the count to 0 and each equal one adds 1, so an
            // item at rest is accepted at the fourth look. A move starts the count again.
            steadyLooks = now == centre ? steadyLooks + 1 : 0;
            centre = now;
            return steadyLooks >= 3;
        },
        kLoadTimeoutMs);
    if (!steady) return false;
    QTest::mouseClick(Frame(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool ContentTab::Type(const QString& fieldName, const QString& text) {
    QQuickItem* field = Item(fieldName);
    // A row hands over its inner input through the "field" property; an item without that property
    // is taken as the input itself.
    if (field && field->property("field").isValid()) field = field->property("field").value<QQuickItem*>();
    if (!field || !field->isVisible()) return false;
    // The frame's window never gets the keyboard focus without a window
    // manager, so the text is put into the field the user clicked.
    const QPointF centre = field->mapToScene(QPointF(field->width() / 2, field->height() / 2));
    QTest::mouseClick(Frame(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // Reading the text back catches a field that changes or refuses it. No key events occur, so
    // handlers that react to keys or to Return do not run.
    return field->setProperty("text", text) && field->property("text").toString() == text;
}

// Reads the "text" property of the message box's root item. The result is empty without a visible
// box, so a test that waits for a box should wait for its expected text.
QString ContentTab::TipText() {
    auto* boxes = Mgr<BIZHUB::IMessageBoxMgr>("MessageBoxMgr");
    QQuickView* view = boxes && boxes->IsVisible() ? boxes->GetView() : nullptr;
    QQuickItem* root = view ? view->rootObject() : nullptr;
    return root ? QQmlProperty::read(root, QStringLiteral("text")).toString() : QString();
}

// Null as long as the engine plug-in, its context or its manager is not there, so it can be
// polled.
ZKSmartUnigine::IZKUNEngineMgr* ContentTab::Engine() {
    auto* contexts = Mgr<QORA::UNIGINE::IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
    ZKSmartUnigine::IZKUNContext* context = contexts ? contexts->GetEngineContext() : nullptr;
    return context ? context->GetEngineMgr() : nullptr;
}

QColor ContentTab::EnginePixel(const QPoint& offset) {
    auto* contexts = Mgr<QORA::UNIGINE::IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
    QWidget* widget = contexts->GetUnigineWidget()->GetWidget();
    // The offset counts from the widget's centre, so 0, 0 is the middle of the engine's picture.
    const QPoint at = widget->mapToGlobal(widget->rect().center() + offset);
    // Grabs the screen and not the widget, so the colour is what the compositor shows, including
    // whatever the editor frame draws over the engine at that point.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().pixelColor(at);
}

bool ContentTab::SteadyPixel(const QPoint& offset, QColor& colour) {
    int steadyLooks = 0;
    return waitUntil(
        [&] {
            const QColor now = EnginePixel(offset);
            // Ten equal looks in a row are needed. The first comparison is with the colour passed
            // in: if that is already on the screen, the tenth look succeeds, otherwise the
            // eleventh at the earliest. After a timeout the colour holds the last one seen.
            steadyLooks = now == colour ? steadyLooks + 1 : 0;
            colour = now;
            return steadyLooks >= 10;
        },
        kLoadTimeoutMs);
}

int ContentTab::ExpectWarnings(const QString& containing) {
    if (!tab->expected.contains(containing)) tab->expected.append(containing);
    // Returns how many matching messages there are so far, so a test can act and then wait for the
    // number to rise above it.
    return tab->messages.count(containing);
}

bool ContentTab::SaveAndReopen() {
    // The chain stops at the first failure, so a project that was not saved is not closed, and one
    // that was not closed is not opened again.
    return Proxy()->SaveProject(tab->project) && Proxy()->CloseProject(tab->project) && Reopen();
}

bool ContentTab::Reopen() {
    // A fresh recorder for each opening, so an earlier ready signal cannot be mistaken for this
    // one. It is added before the command, since the project may be ready before the command
    // returns.
    ReadyRecorder recorder;
    Proxy()->AddObserver(&recorder, 9);
    // Keeping the command and the wait in one expression leaves a single way out, so the observer
    // is removed after a failure too.
    const bool ready =
        Terrix::ExecCommand("OPENPROJECT", tab->project) &&
        waitUntil([&] { return recorder.ready.contains(tab->project); }, kLoadTimeoutMs);
    Proxy()->RemoveObserver(&recorder);
    return ready;
}
