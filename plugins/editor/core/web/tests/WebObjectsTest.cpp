// The SDK bridge and its web-channel objects over a real component manager on
// a database project: slot by slot from C++, and from a local page in a Qt
// WebEngine view on a virtual X server, as the SDK's pages call them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QWebChannel>

#include <functional>
#include <memory>
#include <set>

#include "core/db/base/IZKDBComp.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/kernel/IFramework.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/IWebMgr.h"
#include "plugins/editor/core/web/CSDKMgr.h"
#include "plugins/engine/api/ICompObserver.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/tests/FakeProjectModel.h"
#include "testing/TempDir.h"
#include "testing/XvfbServer.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/SoftwareWebEngine.h"

// Declared in the global namespace, where QString lives, because GoogleTest finds PrintTo by
// argument-dependent lookup. With these two, failed comparisons show readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) { *out << list.join(", ").toStdString(); }

namespace {

using namespace Terrix;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

// A page load starts a Chromium process; on a loaded machine that takes a while.
constexpr int pageTimeoutMs = 60000;

// A project model with the in-memory parameters the project object reads and writes.
class ValueProjectModel : public CompTest::FakeProjectModel {
public:
    using FakeProjectModel::FakeProjectModel;
    // Also the way back from the web page: its script calls setValue on the project object, and
    // the test waits for the key to appear in this map.
    void SetValue(const std::wstring& key, const QString& value) override { values[key] = value; }
    // An absent key gives a default QString, so it reads as empty text.
    QString GetValue(const std::wstring& key) override { return values.value(key); }
    QMap<std::wstring, QString> values;
};

// The project records with the project lists the project object asks for.
class ListingProjectMgr : public CompTest::FakeUnigineProjectMgr {
public:
    // Every record counts as a project, whether loaded or not.
    bool GetProjectGuids(QStringList& out) override {
        out = records.keys();
        return true;
    }
    // Loaded and main projects are plain lists that a test fills itself, independent of the
    // records. That allows a project that is held but not loaded.
    bool GetLoadedGuids(QVector<QString>& out) override {
        out = loaded;
        return true;
    }
    void GetMainProjects(QStringList& out) override { out = mains; }
    QVector<QString> loaded;
    QStringList mains;
};

// Writes one line per notification of a name or a parameter. Other changes, such as a type or a
// floor, leave no line here.
class NameAndParamObserver : public QORA::UNIGINE::ICompObserver {
public:
    void OnNameChanged(const QString& name, const QStringList& guids) override {
        lines << "name " + name + " " + guids.join(",");
    }
    void OnParamChanged(const QString& key, const QString& value, const QStringList& guids) override {
        lines << "param " + key + "=" + value + " " + guids.join(",");
    }
    QStringList lines;
};

// Holds the virtual display and a home folder for the whole run. The folder is declared last, so
// it is removed before the display ends.
struct Screen {
    XvfbServer xvfb;
    TempDir home{"editor-web"};
};
// A pointer, so that the display starts in the environment's SetUp and ends in its TearDown and
// not during static initialization or exit.
Screen* screen = nullptr;

class WebScreen : public ::testing::Environment {
public:
    void SetUp() override {
        screen = new Screen;
        std::string reason;
        // Prepares the application on the virtual display before any test runs; the tests use
        // qApp, and the page test needs a screen.
        ASSERT_TRUE(webTestAppOnXvfb(screen->xvfb, screen->home.path(), reason)) << reason;
    }
    void TearDown() override {
        delete screen;
        screen = nullptr;
    }
};
// Registered while statics are initialized, which is before the tests start. GoogleTest takes
// ownership of the environment, so it is not deleted here.
const auto* const webEnvironment = ::testing::AddGlobalTestEnvironment(new WebScreen);

// Managers of the framework live for the program: the project records and the
// component manager are registered once and refilled by every test.
ListingProjectMgr* projects = nullptr;
QORA::UNIGINE::CNWCompMgr* comps = nullptr;

// The GUID text for a small number. The fixture uses 1 for the main project, 2 for the BIM
// project, 11 to 13 and 21 to 22 for their components; 98 and 99 are never created and stand for
// unknown ones.
QString text(int n) { return QORA::UNIGINE::GuidText(ZKSmartDB::testing::TestGuid(n)); }

class WebObjects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The managers stay registered for the program, so a repeated suite must not register a
        // second pair.
        if (projects) return;
        projects = new ListingProjectMgr;
        comps = new QORA::UNIGINE::CNWCompMgr;
        ASSERT_EQ(QORA::GetFramework()->RegisterMgrObject(projects), nullptr);
        ASSERT_EQ(QORA::GetFramework()->RegisterMgrObject(comps), nullptr);
    }

    // Builds the databases first, then the model and the records, and loads the components last,
    // since loading is given only a GUID and needs the project to be known by then.
    void SetUp() override {
        dbMgr.SetUpdateOnOpen(false);
        project = dbMgr.CreateProj(ZKSmartDB::testing::TestGuid(1), L"办公楼", L"CIM",
                                   CZKIMPosition(121.5, 31.2, 0), temp.wide());
        ASSERT_NE(project, nullptr);
        project->SetCode(L"IOT-0042");
        // The source of the department answers; getDeptId and getDeptName parse this text at each
        // call.
        project->SetParam(L"Pa_ExtendedAttr", LR"({"deptId":"D7","deptName":"运维部"})");
        addComp(project, 11, L"Wall", L"墙一");
        addComp(project, 12, L"Door", L"门一");
        addComp(project, 13, L"Wall", L"墙二");
        ZKSmartDB::IZKDBProj* bim = dbMgr.CreateProj(ZKSmartDB::testing::TestGuid(2), L"教学楼", L"BIM",
                                                     CZKIMPosition(121.5, 31.2, 0), temp.wide());
        ASSERT_NE(bim, nullptr);
        addComp(bim, 21, L"Column", L"柱一");
        addComp(bim, 22, L"Beam", L"梁一");
        model = QSharedPointer<ValueProjectModel>::create(project);
        // The BIM project hangs on the main project's model and has no record of its own.
        model->bimProjects << bim;
        projects->records.insert(projGuid(), model);
        projects->loaded = {projGuid()};
        projects->mains = QStringList{projGuid()};
        comps->LoadProjectComps(projGuid());
        // Added after loading, so the lines hold only what a test itself changes.
        comps->AddCompObserver(&observer, 5);
    }
    void TearDown() override {
        // The observer is a member of the fixture, while the component manager lives on; left
        // registered, it would be called after its end.
        comps->RemoveCompObserver(&observer);
        comps->UnloadProjectComps(projGuid());
        // The components of the BIM project sit under their own project GUID and are unloaded
        // separately.
        comps->UnloadProjectComps(text(2));
        projects->records.clear();
        projects->loaded.clear();
        projects->mains.clear();
    }

    // All components share the same main and sub type, so only type and name tell them apart in
    // the tests.
    void addComp(ZKSmartDB::IZKDBProj* owner, int n, const wchar_t* type, const wchar_t* name) {
        ZKSmartDB::IZKDBComp* comp = dbMgr.CreateCompByGuid(ZKSmartDB::testing::TestGuid(n), owner);
        ASSERT_NE(comp, nullptr);
        comp->SetType(type);
        comp->SetName(name);
        comp->SetMainType(L"建筑");
        comp->SetSubType(L"围护");
    }
    QString projGuid() const { return text(1); }

    TempDir temp{"editor-web"};
    ZKSmartDB::CZKDBProjMgr dbMgr;
    ZKSmartDB::IZKDBProj* project = nullptr;
    QSharedPointer<ValueProjectModel> model;
    NameAndParamObserver observer;
    // Captures Qt's messages for the length of one test, so the counts of log lines start at zero
    // each time.
    QtMessageCapture log;
};

// Runs each slot against its property in turn: unset, set and unset again. The property behind
// cookie() is called "cookies".
TEST_F(WebObjects, EditorObjectReadsTheApplicationPropertiesAtEachCall) {
    EditorObject editor;
    const struct {
        const char* property;
        std::function<QString()> slot;
    } cases[] = {
        {"serverAddr", [&] { return editor.serverAddr(); }}, {"sdkAddr", [&] { return editor.sdkAddr(); }},
        {"iotUrl", [&] { return editor.iotUrl(); }},         {"cookies", [&] { return editor.cookie(); }},
        {"iotToken", [&] { return editor.iotToken(); }},
    };
    for (const auto& c : cases) {
        // Setting an invalid QVariant removes a dynamic property, so the slot is tried without one
        // whatever an earlier test left.
        qApp->setProperty(c.property, QVariant());
        EXPECT_EQ(c.slot(), "") << c.property;
        qApp->setProperty(c.property, QString("value of ") + c.property);
        EXPECT_EQ(c.slot(), QString("value of ") + c.property) << c.property;
        qApp->setProperty(c.property, QVariant());
    }

    // The login data is taken once; the enterprise id only when the application has one.
    qApp->setProperty("loginName", "张三");
    // Removed so that the first initLoginData finds no id and leaves it empty; the second call,
    // with EP-9 set, takes it.
    qApp->setProperty("epId", QVariant());
    editor.initLoginData();
    EXPECT_EQ(editor.loginName(), "张三");
    EXPECT_EQ(editor.epId(), "");
    qApp->setProperty("epId", "EP-9");
    editor.initLoginData();
    // Changed after the last initLoginData, so the old name must still be returned.
    qApp->setProperty("loginName", "李四");
    EXPECT_EQ(editor.loginName(), "张三");
    EXPECT_EQ(editor.epId(), "EP-9");
    // The application object is shared by the tests, so what is set here is taken away again.
    qApp->setProperty("loginName", QVariant());
    qApp->setProperty("epId", QVariant());
}

TEST_F(WebObjects, ProjectObjectAnswersHeldProjectsAndNothingForOthers) {
    ProjectObject objects;
    EXPECT_EQ(objects.getAllProjectList(), QStringList{projGuid()});
    EXPECT_EQ(objects.getAllOpenedProject(), QStringList{projGuid()});
    EXPECT_EQ(objects.getMainProject(), projGuid());
    EXPECT_EQ(objects.getProjectType(projGuid()), "CIM");
    EXPECT_EQ(objects.getProjectName(projGuid()), "办公楼");
    EXPECT_EQ(objects.getDeptId(projGuid()), "D7");
    EXPECT_EQ(objects.getDeptName(projGuid()), "运维部");
    EXPECT_EQ(objects.getIotCode(projGuid()), "IOT-0042");
    // The model's bimProjects holds one project, yet the fake is expected to list no BIM project
    // GUIDs here.
    EXPECT_TRUE(objects.getAllVXMProj(projGuid()).isEmpty());
    EXPECT_TRUE(objects.setValue(projGuid(), "Pa_CSPosition", "1,2,3"));
    EXPECT_EQ(objects.getValue(projGuid(), "Pa_CSPosition"), "1,2,3");
    // An absent key and an empty value look the same to a caller.
    EXPECT_EQ(objects.getValue(projGuid(), "absent"), "");

    const QString unknown = text(99);
    EXPECT_EQ(objects.getProjectType(unknown), "");
    EXPECT_EQ(objects.getProjectName(unknown), "");
    EXPECT_EQ(objects.getDeptId(unknown), "");
    EXPECT_EQ(objects.getIotCode(unknown), "");
    EXPECT_TRUE(objects.getAllVXMProj(unknown).isEmpty());
    // Only setValue tells an unknown project apart, by its false; the reading slots give empty
    // text.
    EXPECT_FALSE(objects.setValue(unknown, "k", "v"));
    EXPECT_EQ(objects.getValue(unknown, "k"), "");

    // Four ways to have no department id: no text, text that is no JSON, an object without the
    // key, and an array that merely contains the word. Each must end in empty text and not in an
    // error.
    for (const wchar_t* attr : {L"", L"not json", LR"({"deptName":"x"})", LR"(["deptId"])"}) {
        project->SetParam(L"Pa_ExtendedAttr", attr);
        EXPECT_EQ(objects.getDeptId(projGuid()), "") << QString::fromWCharArray(attr).toStdString();
    }

    // Only a loaded main project is the main project.
    projects->loaded.clear();
    // The project is still held and still listed as a main one; being unloaded alone makes the
    // answer empty.
    EXPECT_EQ(objects.getMainProject(), "");
    EXPECT_TRUE(objects.getAllOpenedProject().isEmpty());
}

TEST_F(WebObjects, ComponentObjectReadsAndChangesComponentsWithNotification) {
    ComponentObject objects;
    // Compares the order too, and shows that components of the BIM project are not among those of
    // the main project.
    EXPECT_EQ(objects.getAllComp(projGuid()), (QStringList{text(11), text(12), text(13)}));
    EXPECT_EQ(objects.getAllCompByType(projGuid(), "Wall"), (QStringList{text(11), text(13)}));
    // The components of the project's BIM projects, or of one BIM project.
    EXPECT_EQ(objects.getAllBimComp(projGuid()), (QStringList{text(21), text(22)}));
    EXPECT_EQ(objects.getAllBimComp(text(2)), (QStringList{text(21), text(22)}));
    // A component of the BIM project names that project and not the main one through which it was
    // found.
    EXPECT_EQ(objects.getProjGuid(text(22)), text(2));
    EXPECT_EQ(objects.getProjGuid(text(12)), projGuid());
    EXPECT_EQ(objects.getDaLei(text(12)), "建筑");
    EXPECT_EQ(objects.getXiaoLei(text(12)), "围护");

    // The rows below pair each setter with its getter on one component. The value row goes through
    // setValue and the key Color.
    const QString wall = text(11);
    const struct {
        const char* name;
        std::function<void(const QString&)> set;
        std::function<QString()> get;
    } fields[] = {
        {"type", [&](const QString& v) { objects.setType(wall, v); }, [&] { return objects.getType(wall); }},
        {"name", [&](const QString& v) { objects.setName(wall, v); }, [&] { return objects.getName(wall); }},
        {"floor", [&](const QString& v) { objects.setFloor(wall, v); }, [&] { return objects.getFloor(wall); }},
        {"specialty", [&](const QString& v) { objects.setSpecialty(wall, v); },
         [&] { return objects.getSpecialty(wall); }},
        {"subproject", [&](const QString& v) { objects.setSubCimProjGuid(wall, v); },
         [&] { return objects.getSubCimProjGuid(wall); }},
        {"location", [&](const QString& v) { objects.setLocationGuid(wall, v); },
         [&] { return objects.getLocationGuid(wall); }},
        {"value", [&](const QString& v) { objects.setValue(wall, "Color", v); },
         [&] { return objects.getValue(wall, "Color"); }},
    };
    for (const auto& field : fields) {
        // A text of its own for each field, such as "new floor", shows up a setter that writes
        // into another field.
        field.set(QString("new ") + field.name);
        EXPECT_EQ(field.get(), QString("new ") + field.name) << field.name;
    }
    // Seven setters ran, but the observer records names and parameters only, so two lines are
    // expected.
    EXPECT_EQ(observer.lines, (QStringList{"name new name " + wall, "param Color=new value " + wall}));
    // Counted before the setters run again further down, which would add more lines.
    EXPECT_EQ(log.count("Terrix::ComponentObject::setSubCimProjGuid"), 1);
    EXPECT_EQ(log.count("Terrix::ComponentObject::setLocationGuid"), 1);
    EXPECT_EQ(log.count("Terrix::ComponentObject::setValue"), 1);
    for (const QtMessageCapture::Message& message : log.messages())
        if (message.text.contains("Terrix::ComponentObject::setValue")) {
            EXPECT_EQ(message.type, QtInfoMsg) << "an ordinary step, no warning";
            EXPECT_TRUE(message.text.contains("Color"));
            EXPECT_FALSE(message.text.contains("new value")) << "the value stays out of the log";
        }

    // A missing component reads as empty text and takes no change.
    const QString missing = text(98);
    for (const auto& field : fields) field.set("ignored");
    objects.setName(missing, "x");
    EXPECT_EQ(objects.getName(missing), "");
    EXPECT_EQ(objects.getType(""), "");
    EXPECT_EQ(objects.getDeviceData(missing), "");
}

TEST_F(WebObjects, DeviceBindingKeepsOtherKeysAndTheCodeIsTheDeviceId) {
    ComponentObject objects;
    QStringList refreshed;
    objects.setCardRefresher([&](const QString& guid) { refreshed << guid; });
    const QString door = text(12);
    // Puts a foreign key in place first, without notifying, to see that binding keeps it.
    comps->GetComp(door)->SetParam("SDK_Propertys", R"({"owner":"facility"})", false);

    objects.bindingDevice(door, "LOGO-1", R"({"sn":"A1"})");
    // The device data is JSON text held as a string inside JSON, so its quotes are escaped on
    // writing and must come back unchanged.
    EXPECT_EQ(objects.getDeviceData(door), R"({"sn":"A1"})");
    objects.bindingDevice(door, "LOGO-2", "second");
    EXPECT_EQ(objects.getDeviceData(door), "second");
    // The text is compact and the keys are in order, since QJsonObject sorts them:
    // SDK_DeviceObject, SDK_LogoID, then the lower-case owner. The second binding replaced both
    // values and added no keys.
    EXPECT_EQ(objects.getValue(door, "SDK_Propertys"),
              R"({"SDK_DeviceObject":"second","SDK_LogoID":"LOGO-2","owner":"facility"})");

    objects.setCode(door, "DEV-77");
    EXPECT_EQ(objects.getCode(door), "DEV-77");
    EXPECT_EQ(objects.getDeviceLogoID(door), "DEV-77");
    objects.clearDeviceData(door);
    EXPECT_EQ(objects.getCode(door), "");
    EXPECT_EQ(objects.getDeviceLogoID(door), "");
    // Clearing empties the code, while the device object set by the second binding remains.
    EXPECT_EQ(objects.getDeviceData(door), "second");

    // Text that is no JSON object is read as an empty one and replaced on binding.
    comps->GetComp(door)->SetParam("SDK_Propertys", "[1,2", false);
    // The broken text "[1,2" reads as an empty object, so there is no device object to find.
    EXPECT_EQ(objects.getDeviceData(door), "");
    objects.bindingDevice(door, "L", "D");
    EXPECT_EQ(objects.getValue(door, "SDK_Propertys"), R"({"SDK_DeviceObject":"D","SDK_LogoID":"L"})");

    // The card follows the code and the values; clearing refreshes it even without a component.
    objects.setValue(door, "k", "v");
    objects.setCode(text(98), "x");
    objects.clearDeviceData(text(98));
    // Three refreshes for the door come from setCode, clearDeviceData and setValue. The bindings
    // add none, nor does setCode on the missing component, while clearDeviceData on it adds the
    // last.
    EXPECT_EQ(refreshed, (QStringList{door, door, door, text(98)}));
}

TEST_F(WebObjects, OneSelectedComponentIsTheCurrentOne) {
    ComponentObject objects;
    // The spy must be connected before the first selection, as it records only later signals.
    QSignalSpy changes(&objects, &ComponentObject::currentCompChanged);
    const std::wstring a = text(11).toStdWString(), b = text(12).toStdWString();
    const struct {
        std::set<std::wstring> selection;
        QString current;
        // The total of signals so far, not those of one step. It stays at 1 when {a} is repeated
        // and at 2 from {a, b} to {}, because the current component does not change there.
        int emitted;
    } steps[] = {
        {{a}, text(11), 1}, {{a}, text(11), 1}, {{a, b}, "", 2}, {{}, "", 2}, {{b}, text(12), 3}, {{}, "", 4},
    };
    for (const auto& step : steps) {
        objects.onSelectionChanged(step.selection);
        EXPECT_EQ(objects.getCurrentComp(), step.current);
        EXPECT_EQ(changes.size(), step.emitted);
    }
    // The second signal is the one for two selected components, and it carries empty text.
    EXPECT_EQ(changes.at(1).at(0).toString(), "");
}

// The page calls every object by name and writes what it heard back through
// the project object's values.
const char* const sdkPage = R"(<html><head>
<script src="qrc:///qtwebchannel/qwebchannel.js"></script>
<script>
window.onload = function() {
    new QWebChannel(qt.webChannelTransport, function(channel) {
        var editor = channel.objects.editorObject;
        var projects = channel.objects.projectObject;
        var comps = channel.objects.componentObject;
        var report = function(key, value) { projects.setValue("PROJ", key, String(value)); };
        comps.currentCompChanged.connect(function(guid) { report("selected", guid + "|" + comps.currentComp); });
        editor.cookie(function(cookie) { report("cookie", cookie); });
        projects.getProjectName("PROJ", function(name) { report("name", name); });
        comps.bindingDevice("DOOR", "LOGO-9", "{\"sn\":\"Z9\"}", function() {
            comps.getDeviceData("DOOR", function(data) { report("device", data); });
        });
    });
};
</script></head><body style="margin:0;background:#0000ff"></body></html>)";

// Follows the bridge through its life: loading the plug-in, publishing the objects, answering a
// page, passing on a selection and ending. The steps build on each other, so their order matters.
TEST_F(WebObjects, SdkPagesCallTheObjectsOverTheirWebChannel) {
    // SDKConfig.json lives beside the program.
    const QString folder = QCoreApplication::applicationDirPath();
    QFile config(folder + "/SDKConfig.json");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("{\"dllName\":\"" + QDir(folder).relativeFilePath(ZK_EDITOR_SDK_PLUGIN).toUtf8() + "\"}");
    config.close();
    qApp->setProperty("token", "T0");
    qApp->setProperty("cookies", "c=1");
    qApp->setProperty("serverAddr", "http://server");
    qApp->setProperty("sdkAddr", "http://sdk");
    qApp->setProperty("loginName", "from the command line");
    // Comes back as scope=P1 in the plug-in's journal below.
    qApp->setProperty("tabName", "P1");

    auto bridge = std::make_unique<CSDKMgr>();
    ASSERT_TRUE(bridge->Init());
    // The file is needed only during Init, and taking it away at once keeps it from later tests in
    // the same folder.
    QFile::remove(folder + "/SDKConfig.json");
    HalvoSDK::IHalvoSDKPlugin* plugin = bridge->sdkPlugin();
    ASSERT_TRUE(plugin);
    using JournalFunc = void* (*)();
    // Resolves from the library that the bridge has already loaded, so this is the very journal
    // the plug-in writes. The temporary QLibrary does not unload on destruction, which also keeps
    // the journal readable after UnInit.
    auto journalOf = reinterpret_cast<JournalFunc>(QLibrary(ZK_EDITOR_SDK_PLUGIN).resolve("EditorSdkTestJournal"));
    ASSERT_TRUE(journalOf);
    auto* journal = static_cast<QStringList*>(journalOf());
    ASSERT_TRUE(journal);
    // The login is empty although loginName is set, so the session handed over in Init does not
    // carry that property. The project information comes before the organisation model.
    EXPECT_EQ(*journal, (QStringList{"ReflushProjOrgInfo token=T0 cookies=c=1 server=http://server sdk=http://sdk "
                                     "login= ver= iot= bimkit=0 extras=0 scope=P1",
                                     "RefreshOrgModel"}));
    EXPECT_EQ(bridge->getBimProjName("0f8e5c1a-2b3d-4e5f-8a9b-0c1d2e3f4a5b"), "教学楼模型");
    EXPECT_EQ(bridge->getBimProjName("never listed"), "");
    EXPECT_TRUE(bridge->hasOrgTree()) << "a root without id and name, with a department";
    // A fresh manager without Init has no plug-in and must answer false.
    EXPECT_FALSE(CSDKMgr().hasOrgTree()) << "no SDK plug-in";

    // A page opened before the bridge observes the web manager gets none of the objects.
    const QString blank = QString::fromStdString((temp.path() / "blank.html").string());
    // Creates an empty file; the temporary QFile closes it at the end of the statement.
    QFile(blank).open(QIODevice::WriteOnly);
    plugin->GetWebMgr()->OpenWebView(nullptr, blank, QRect(0, 0, 50, 50), {});
    ASSERT_TRUE(plugin->GetWebMgr()->GetWebChannel());
    EXPECT_TRUE(plugin->GetWebMgr()->GetWebChannel()->registeredObjects().isEmpty());

    QQmlEngine engine;
    // Publishes four names to QML and, from here on, the objects to newly opened pages. The blank
    // page was opened earlier on purpose.
    bridge->initContext(engine.rootContext());
    for (const char* name : {"editorObject", "projectObject", "componentObject", "webViewMgr"})
        EXPECT_TRUE(engine.rootContext()->contextProperty(name).value<QObject*>()) << name;

    const QString page = QString::fromStdString((temp.path() / "sdk.html").string());
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    // Replaces the placeholders with real GUIDs. The search is case-sensitive, so PROJ leaves
    // projectObject and projects in the script alone.
    html.write(QByteArray(sdkPage).replace("PROJ", projGuid().toUtf8()).replace("DOOR", text(12).toUtf8()));
    html.close();
    plugin->GetWebMgr()->OpenWebView(nullptr, page, QRect(0, 0, 200, 120), {});
    ASSERT_TRUE(plugin->GetWebMgr()->GetWebChannel());
    QStringList published = plugin->GetWebMgr()->GetWebChannel()->registeredObjects().keys();
    // The registered objects come as a hash without a fixed order, so the names are sorted before
    // they are compared.
    published.sort();
    // One name fewer than in QML: webViewMgr is not offered to pages.
    EXPECT_EQ(published, (QStringList{"componentObject", "editorObject", "projectObject"}));
    // The device key arrives last, because the page waits for the binding's reply before it asks
    // for the data. Once it is there, cookie and name can be checked without waiting.
    ASSERT_TRUE(waitUntil([&] { return model->values.contains(L"device"); }, pageTimeoutMs));
    EXPECT_EQ(model->values.value(L"cookie"), "c=1");
    EXPECT_EQ(model->values.value(L"name"), "办公楼");
    EXPECT_EQ(model->values.value(L"device"), R"({"sn":"Z9"})");

    // Takes the login name only now, which is why it is checked here and not after Init.
    bridge->initObjects();
    EXPECT_EQ(bridge->editorObject().loginName(), "from the command line");
    // The page connected its handler before it reported the device, so this signal cannot be
    // missed.
    bridge->componentObject().onSelectionChanged({text(13).toStdWString()});
    ASSERT_TRUE(waitUntil([&] { return model->values.contains(L"selected"); }, pageTimeoutMs));
    // The page joins the signal's argument and the property it then reads. Equal halves show that
    // its copy of the property is already new when the handler runs.
    EXPECT_EQ(model->values.value(L"selected"), text(13) + "|" + text(13));
    // The editor's QML reads the same property, not the slot of that name.
    EXPECT_EQ(QQmlExpression(engine.rootContext(), nullptr, "componentObject.currentComp").evaluate().toString(),
              text(13));
    // Empty although the page bound LOGO-9: binding writes into the JSON parameter and leaves the
    // component's code alone.
    EXPECT_EQ(bridge->getDeviceLogoID(text(12)), "");

    // Emptied so that the next comparison sees only what UnInit causes.
    journal->clear();
    bridge->UnInit();
    EXPECT_EQ(*journal, QStringList{"UnInit"});
    EXPECT_EQ(bridge->sdkPlugin(), nullptr);
    // The same GUID gave a name earlier; without the plug-in the bridge answers empty text.
    EXPECT_EQ(bridge->getBimProjName("0f8e5c1a-2b3d-4e5f-8a9b-0c1d2e3f4a5b"), "");
    bridge.reset();
    // Objects released by deleteLater wait for an event loop that does not run here, so their
    // deletion is delivered by hand before the test ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char* name : {"token", "cookies", "serverAddr", "sdkAddr", "loginName"}) qApp->setProperty(name, QVariant());
}

}  // namespace
