// The server project manager against the local cloud service: states and
// their icons as edits happen on both sides, download and removal of local
// copies, uploads and updates of project families with their signals, the
// service refusing or going away mid-transfer, creation with region and
// attributes, the region lists and the worker thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "framework/editorshared/CommonConfig.h"
#include "framework/editorshared/VXMApi.h"
#include "framework/kernel/ProjectTasks.h"
#include "framework/utility/CSortTreeModel.h"
#include "framework/utility/CTreeModel.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/home/CAdministrativeRegion.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/CEditorControl.h"
#include "plugins/home/CGridViewController.h"
#include "plugins/home/CGridViewData.h"
#include "plugins/home/CGridViewListModel.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CInfoCardController.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CMessageBoxMgr.h"
#include "plugins/home/CPanelModel.h"
#include "plugins/home/CProjectInfo.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/CTabMgr.h"
#include "plugins/home/Prop.h"
#include "plugins/home/tests/FakeSdkPlugin.h"
#include "testing/TempDir.h"
#include "testing/db/ServiceManager.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CHomeApp;
using HalvoEditor::CProjectMgr;
using HalvoEditor::SProjectInfoData;
namespace fake = ZKSmartDB::testing;

// The service fails after a project's row came down, before its components.
const char* const kDropDownloads =
    R"({"method":"GET","pathPrefix":"/v1.0/service/bp/component/idList","count":100,"status":503})";

// Holds the service's state requests until the faults are cleared.
const char* const kHoldStates =
    R"({"method":"GET","pathPrefix":"/v1.0/service/bp/project/getUploadStatusById","count":1,"holdMs":20000})";

// Goes through QString so that UTF-8 text is decoded into characters; copying byte by byte into a
// wide string would split a multi-byte character.
std::wstring WideOf(const std::string& text) { return QString::fromStdString(text).toStdWString(); }

// Each test gets new temporary folders, a new fake SDK and newly registered managers, but the
// service process is shared by the whole suite. Projects and journal entries left by one test are
// therefore still there in the next, so tests work on GUIDs they created themselves and compare
// request counts with a baseline.
class ProjectMgr : public ::testing::Test {
protected:
    // HomePage inherits this pair of functions, so googletest runs them once for each of the two
    // suites, and each suite has its own service process.
    static void SetUpTestSuite() {
        qtTestApp();
        server = new LocalCloud::testing::ServerProcess(LocalCloud::testing::TestSeed());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    // The order matters: the SDK's organisation is filled in and the model database is connected
    // before the managers are initialised, as initialising already starts tasks that ask for both.
    // A fatal assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(server->Started()) << server->Error();
        info.org.id = L"d1";
        info.org.name = L"HQ";
        sdk.projectInfo = &info;
        app().SetSDKPlugin(&sdk);
        auto* director = ZKSmartDB::GetIDBDirector();
        ASSERT_TRUE(director->InitProjMgr(WideOf(server->Url())));
        // The cast relies on the director handing out a CZKDBProjMgr; the interface alone does not
        // fit ConnectManager.
        fake::ConnectManager(*static_cast<ZKSmartDB::CZKDBProjMgr*>(director->GetProjMgr()), server->Url());
        const QString appDir = QString::fromStdString(home.path().string());
        projects = app().AddMgr<CProjectMgr>(3, appDir);
        registry = app().AddMgr<HalvoEditor::CLocalProjectInfoMgr>(4, appDir, &info);
        if (withPage) {
            cards = app().AddMgr<HalvoEditor::CGridViewController>(5);
            boxes = app().AddMgr<HalvoEditor::CMessageBoxMgr>(5);
            infoCard = app().AddMgr<HalvoEditor::CInfoCardController>(5);
            control = app().AddMgr<HalvoEditor::CEditorControl>(5);
        }
        // Init runs only after all the managers above are registered. A manager a test adds later,
        // such as the tab manager, has missed this pass and must be initialised by that test.
        app().ForEachMgr([](HalvoEditor::IMgrObj* manager) { manager->Init(); });
        // The second database manager talks to the same service but keeps its copies under
        // otherRoot, so its uploads look to the page like another user's.
        fake::ConnectManager(other, server->Url());
        WaitHomeTasks();  // the page's first refresh of its states
    }
    // The managers go first, while the SDK plugin and the project info they were given still exist
    // as fixture members. The faults are cleared last because the service outlives the test, and a
    // fault left armed would strike a request of the next one.
    void TearDown() override {
        app().UnInit();
        app().SetSDKPlugin(nullptr);
        ClearFaults();
    }
    static CHomeApp& app() { return CHomeApp::GetInstance(); }
    // The home's tasks have returned and their answers were shown; an answer shown may start the next task (an upload's reports, then the refresh of its card).
    static void WaitHomeTasks() {
        // Waiting runs the event loop, so answers are handled on this thread meanwhile. As in the
        // other void helpers, a failed ASSERT returns from the helper only; the test body goes on
        // after it with the failure recorded.
        ASSERT_TRUE(waitUntil(
            [] { return QORA::ProjectTasks::getInstance()->unfinishedOf(HalvoEditor::CAsyncWorker::kScope).isEmpty(); }));
    }

    // A fault names the method and path prefix it matches, how many requests it applies to, and
    // either a status to answer with or a time to hold the answer. The reply is checked twice,
    // because the body carries a code of its own beside the HTTP status.
    static void ArmFault(const std::string& fault) {
        const auto reply = server->Admin("POST", "/_admin/faults", fault);
        ASSERT_EQ(reply.status, 200) << reply.body;
        ASSERT_EQ(LocalCloud::testing::JsonOf(reply).at("code").as_integer(), 200) << reply.body;
    }
    // Clearing also lets go of an answer being held, so tests that hold a request call this and
    // then wait, instead of sitting out the full holdMs.
    static void ClearFaults() { server->Admin("DELETE", "/_admin/faults"); }
    // Once the service has taken the armed request and holds its answer.
    static bool ServiceHoldsTheArmedRequest() {
        // Works with faults armed for one request: once that request has been taken, the number
        // still armed drops from 1 to 0. Tests wait for this before they check that the window
        // goes on, since otherwise the request might not have been sent yet.
        return waitUntil([] {
            return LocalCloud::testing::JsonOf(server->Admin("GET", "/_admin/faults")).at("data").at("armed").as_integer() == 0;
        });
    }
    // An event posted now is handled within ms: the window's thread does not wait for the held answer.
    static bool APostedEventIsHandledWithin(int ms) {
        QObject receiver;
        bool handled = false;
        // Queued, so the call is handled by the event loop and not on the spot. If the wait times
        // out, the destruction of receiver drops the pending event, and the lambda cannot write to
        // a local that is gone.
        QMetaObject::invokeMethod(
            &receiver, [&] { handled = true; }, Qt::QueuedConnection);
        return waitUntil([&] { return handled; }, ms);
    }

    // The city has a name but no id, and the region stays unset, so the creation test can see how
    // missing parts are written. The extended attributes repeat the organisation that SetUp gives
    // the session.
    SProjectInfoData Card(const QString& name, const QString& type = "CIM") const {
        SProjectInfoData card;
        card.name = name;
        card.type = type;
        card.longitude = "116.4";
        card.latitude = "39.9";
        card.templateContent = R"({"rows":[]})";
        card.provinceId = "110000";
        card.provinceName = "Beijing";
        card.cityName = "Beijing";
        card.code = "IOT-7";
        card.basemap = "earth";
        card.extendedAttrs = {{"deptId", "d1"}, {"deptName", "HQ"}};
        return card;
    }
    // Creates the project only: no upload, no entry among the local projects, no card. It uses
    // EXPECT because ASSERT needs a void function; after a failure the caller goes on with an
    // empty GUID.
    QString Created(const QString& name, const QString& type = "CIM") {
        ZKSmartDB::IZKDBProj* project = projects->CreateProject(Card(name, type));
        EXPECT_NE(project, nullptr) << projects->GetLastError().toStdString();
        return project ? QString::fromStdWString(project->GetGuid().GetText()) : QString();
    }
    // A local project of the page: created, uploaded unless told otherwise, registered, with its card and
    // its row in the tree.
    QString Shown(const QString& name, bool uploaded = true) {
        // Needs the page's managers, so it is for HomePage tests only; in the plain fixture cards
        // and control are null. The upload comes before the card is added, so the controller takes
        // no part in it and no card shows it running.
        const QString guid = Created(name);
        if (uploaded) EXPECT_TRUE(projects->UploadProject(guid, false));
        registry->AddLocalProject(guid);
        cards->AddProjectCard(guid);
        control->GetPanelModel()->AddProject(guid);
        return guid;
    }
    // Builds the path itself, so a test can also ask whether the folder is gone after the project
    // was deleted.
    QString Folder(const QString& guid) const { return projects->GetDataDir() + "/proj_" + guid; }
    // A component added and saved in the project as the given manager holds it.
    static void Edit(ZKSmartDB::IZKDBProjMgr& manager, ZKSmartDB::IZKDBProj* project, const wchar_t* name) {
        // Takes the manager as a parameter because both sides use it: the director's manager makes
        // a local change, the fixture's second manager makes one that ChangeOnServer then uploads.
        ASSERT_NE(project, nullptr);
        manager.CreateComp(project)->SetName(name);
        ASSERT_TRUE(manager.SaveChange());
    }
    ZKSmartFormat::SZKFTGuid Id(const QString& guid) const {
        ZKSmartFormat::SZKFTGuid id;
        id.SetText(guid.toStdWString());
        return id;
    }
    // Another user's copy of the project, changed and uploaded.
    void ChangeOnServer(const QString& guid, const wchar_t* name) {
        // The update is tried only when the download returns false, which covers a second change
        // to a project whose copy already lies under otherRoot. Either way the other side starts
        // from the service's present state, so its upload does not conflict.
        ASSERT_TRUE(other.DownloadProj(Id(guid), otherRoot.wide()) || other.UpdateProj(Id(guid), otherRoot.wide()))
            << QString::fromStdWString(other.GetLastError()).toStdString();
        Edit(other, other.OpenProj(Id(guid), otherRoot.wide()), name);
        ASSERT_TRUE(other.UploadProj(Id(guid), otherRoot.wide(), false, nullptr)) << QString::fromStdWString(other.GetLastError()).toStdString();
    }

    static LocalCloud::testing::ServerProcess* server;
    // Two roots, because both sides hold a copy of the same project, under the same GUID, at the
    // same time.
    TempDir home{"home-projects"};
    TempDir otherRoot{"home-other"};
    // Declared before the plugin that points to it, so it is destroyed after the plugin.
    FakeProjectInfo info;
    FakeSdkPlugin sdk;
    CProjectMgr* projects = nullptr;
    HalvoEditor::CLocalProjectInfoMgr* registry = nullptr;
    // Declared after otherRoot, so the manager is destroyed before the folder that holds its
    // projects.
    ZKSmartDB::CZKDBProjMgr other;
    // The home page's managers join when a test sets this before SetUp.
    bool withPage = false;
    // This and the three pointers below stay null unless withPage was set before SetUp.
    HalvoEditor::CGridViewController* cards = nullptr;
    HalvoEditor::CMessageBoxMgr* boxes = nullptr;
    HalvoEditor::CInfoCardController* infoCard = nullptr;
    HalvoEditor::CEditorControl* control = nullptr;
};

// The same with the home page's cards, panel, information card and controller.
class HomePage : public ProjectMgr {
protected:
    // Set in the constructor because googletest builds the fixture first and calls SetUp
    // afterwards, where the flag is read.
    HomePage() { withPage = true; }
    // Returns null when no card has the GUID; tests also use this to check that a card is gone.
    HalvoEditor::CGridViewData* CardOf(const QString& guid) const { return cards->GetModel()->getDataByGuid(guid); }
    // A session without an organisation at the page's start-up: the tree lists the projects flat.
    void StartFlat() {
        // Does not wait: Init starts the task that fetches the project list, and the start-up test
        // needs to look at the window while that task is still running. An empty organisation is
        // what makes the tree flat.
        info.org = {};
        projects->Init();
        control->GetPanelModel()->InitTreeMode();
    }
    // The same once the service's project list came.
    void FlatTree() {
        StartFlat();
        WaitHomeTasks();
    }
    // Waits for the refresh's state requests to end.
    void WaitRefreshed() const {
        // Up to 6000 rounds of 10 ms, about a minute. qWait handles events, and the refresh needs
        // that because its end is reported on this thread; a plain sleep would never see it
        // finish. The assertion afterwards tells a timeout from a normal end.
        for (int i = 0; i < 6000 && control->IsRefreshing(); ++i) QTest::qWait(10);
        ASSERT_FALSE(control->IsRefreshing());
    }
    // Waits for the controller's background operation to end and for the
    // state requests that followed it.
    void WaitIdle() const {
        // GetRunning covers the operation alone. When it ends, the controller asks for states
        // again, so the home's tasks have to be waited for as well before a card or row is
        // compared.
        for (int i = 0; i < 6000 && control->GetRunning() != HalvoEditor::CEditorControl::RunNone; ++i)
            QTest::qWait(10);
        ASSERT_EQ(control->GetRunning(), HalvoEditor::CEditorControl::RunNone);
        WaitHomeTasks();
    }
    // The title tree's values of every top-level row, by "text2".
    QMap<QString, QVariantMap> TopRows() const {
        // In the flat tree "text2" holds the project's GUID. By department the top level holds
        // departments instead, so this suits flat mode. Looking up an absent GUID gives an empty
        // map, whose texts read as empty and fail a comparison without a crash.
        QMap<QString, QVariantMap> rows;
        QStandardItem* root = control->GetPanelModel()->GetRootItem();
        for (int row = 0; row < root->rowCount(); ++row) {
            const QVariantMap values = root->child(row)->data(Qt::UserRole + 1).toMap();
            rows.insert(values.value("text2").toString(), values);
        }
        return rows;
    }
};

LocalCloud::testing::ServerProcess* ProjectMgr::server = nullptr;

// Walks one project through the states in turn: not on the server, in step, changed here, in step,
// changed there, in step, changed on both sides. Status 1 is in step and 4 is the conflict.
TEST_F(ProjectMgr, StatesAndIconsFollowEditsOnBothSides) {
    const QString guid = Created("状态");
    QSignalSpy before(projects, &CProjectMgr::beforeUpload);
    QSignalSpy after(projects, &CProjectMgr::afterUpload);
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/state_ic_unmatched.png") << "not on the server yet";
    ASSERT_TRUE(projects->UploadProject(guid, false)) << projects->GetLastError().toStdString();
    EXPECT_EQ(before.count(), 1);
    ASSERT_EQ(after.count(), 1);
    EXPECT_EQ(after.at(0).at(0).toString(), guid);
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/state_ic_matched.png");
    EXPECT_EQ(projects->GetProjType(guid), "CIM");

    // Made through the director's manager, which holds the page's own copy, so only the local side
    // moves ahead.
    Edit(*ZKSmartDB::GetIDBDirector()->GetProjMgr(), projects->GetProj(guid), L"mine");
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/modify.png");
    // Brings both sides level again. Without this upload the next change on the server would meet
    // a local change, and the icon would show a conflict instead of an update.
    ASSERT_TRUE(projects->UploadProject(guid, false));
    ChangeOnServer(guid, L"theirs");
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/update.png");
    ASSERT_TRUE(projects->UpdateProject(guid)) << projects->GetLastError().toStdString();
    EXPECT_EQ(projects->GetProjStatus(guid), 1);

    ChangeOnServer(guid, L"theirs again");
    Edit(*ZKSmartDB::GetIDBDirector()->GetProjMgr(), projects->GetProj(guid), L"mine again");
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/conflict.png");
    // The call returns true although nothing was merged, so its result alone does not say that the
    // project is in step; the status does.
    ASSERT_TRUE(projects->SyncProject(guid));
    EXPECT_EQ(projects->GetProjStatus(guid), 4) << "a project changed on both sides is not updated by a sync";

    // The service's upload status decides before any comparison.
    const std::string beat = R"({"id":")" + guid.toStdString() + R"(","type":"CIM","uploadStatus":"-1"})";
    // Reports a failed upload in the way an uploading client would, straight to the service. The
    // project is in conflict at this point, so the fail icon below shows that the reported status
    // is looked at first.
    ASSERT_EQ(server->Send("POST", "/v1.0/service/bp/project/heartbeat?access_token=tok-demo-0123456789", beat,
                           "Content-Type: application/json\r\n")
                  .status,
              200);
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/fail.png");
    // The service's "-1" is read as 1, and the answer for a project it does not know as 3.
    EXPECT_EQ(projects->GetUploadStatus(guid), 1);
    EXPECT_EQ(projects->GetUploadStatus("7c1f0b36-0000-4000-8000-00000000abcd"), 3) << "\"2\": no such project";
}

TEST_F(ProjectMgr, DownloadDeleteAndDownloadAgainKeepsTheServerCopy) {
    const QString guid = Created("往返");
    ASSERT_TRUE(projects->UploadProject(guid, true));
    ASSERT_TRUE(projects->DeleteLocalProject(guid));
    EXPECT_FALSE(QDir(Folder(guid)).exists());
    EXPECT_FALSE(registry->IsLocalProject(guid));
    EXPECT_EQ(projects->GetProj(guid), nullptr);
    // The local copy is gone, so the type can only come from the service.
    EXPECT_EQ(projects->GetProjType(guid), "CIM") << "the server copy stays";

    QObject receiver;
    std::optional<QORA::TaskResult> downloaded;
    // Runs the same worker function as the page, in the same task scope. The answer arrives
    // through the event loop, and the optional tells "not answered yet" from a finished task with
    // a failed result.
    QORA::ProjectTasks::getInstance()->start(
        HalvoEditor::CAsyncWorker::kScope, &receiver,
        [guid](QORA::TaskControl&) { return HalvoEditor::CAsyncWorker::Run(HalvoEditor::CAsyncWorker::DownLoad, guid); },
        [&downloaded](const QORA::TaskResult& result) { downloaded = result; });
    ASSERT_TRUE(waitUntil([&] { return downloaded.has_value(); }));
    EXPECT_TRUE(downloaded->ok) << downloaded->reason.toStdString();
    EXPECT_TRUE(registry->IsLocalProject(guid));
    ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetName(), L"往返");
    EXPECT_EQ(projects->GetProjStatus(guid), 1);
}

TEST_F(ProjectMgr, RefusalsAndALostServiceEndCleanlyAndTheProjectStaysUsable) {
    const QString guid = Created("故障");
    QSignalSpy after(projects, &CProjectMgr::afterUpload);
    // Refuses one upload at its first insert.
    ArmFault(R"({"method":"POST","pathPrefix":"/v1.0/service/bp/project/batchInsert","count":1,"status":500})");
    EXPECT_FALSE(projects->UploadProject(guid, false));
    // The signal comes after a failed upload too, so a listener that marked the project at
    // beforeUpload can rely on it to end the mark.
    EXPECT_EQ(after.count(), 1);
    EXPECT_FALSE(projects->GetLastError().isEmpty());
    ClearFaults();
    ASSERT_TRUE(projects->UploadProject(guid, false)) << projects->GetLastError().toStdString();
    EXPECT_EQ(projects->GetProjStatus(guid), 1);

    ASSERT_TRUE(projects->DeleteLocalProject(guid));
    // The project's row still comes down and the component list then fails, so the download breaks
    // off part-way. A count of 100 leaves room for further requests of that kind to fail as well.
    ArmFault(kDropDownloads);
    EXPECT_FALSE(projects->DownLoadProject(guid));
    EXPECT_FALSE(registry->IsLocalProject(guid)) << "a failed download is not recorded";
    // Deleting works after a broken download too and clears away what it left. The download that
    // follows can then start from an empty place.
    ASSERT_TRUE(projects->DeleteLocalProject(guid));
    EXPECT_FALSE(QDir(Folder(guid)).exists()) << "nothing half-written stays";
    ClearFaults();
    ASSERT_TRUE(projects->DownLoadProject(guid)) << projects->GetLastError().toStdString();
    EXPECT_EQ(projects->GetProjStatus(guid), 1);

    // Texts that are no GUID touch nothing outside the data folder.
    QDir(QString::fromStdString(home.path().string())).mkpath("victim");
    // Returns true because text that is no GUID names no local project, so there is nothing to
    // delete; the folder check below shows that the path was not followed. The image path comes
    // back empty for the same reason.
    EXPECT_TRUE(projects->DeleteLocalProject("../victim"));
    EXPECT_TRUE(QDir(QString::fromStdString(home.file("victim"))).exists());
    EXPECT_TRUE(projects->GetProjImagePath("../victim").isEmpty());
    EXPECT_EQ(projects->GetProjImagePath(guid), Folder(guid) + "/projimage.jpg");
}

TEST_F(ProjectMgr, UploadPermissionAndRegionLists) {
    struct Case {
        const char* appId;
        bool allowed;
        const char* msg;
    };
    // The message is filled in only on a refusal: for "console" it must still read "unchanged"
    // afterwards. The start of the text is compared, so the service may add details behind it.
    for (const Case& c : {Case{"console", true, "unchanged"}, Case{"viewer", false, "app may not upload"},
                          Case{"nobody", false, "app not found"}}) {
        QString msg = "unchanged";
        EXPECT_EQ(projects->CanAppIdUpload(c.appId, msg), c.allowed) << c.appId;
        EXPECT_TRUE(msg.startsWith(c.msg)) << c.appId << " " << msg.toStdString();
    }
    QString country;
    ASSERT_TRUE(projects->GetCountryList(country));
    EXPECT_EQ(country, "86");
    QJsonArray regions;
    ASSERT_TRUE(projects->GetChildRegions("86", regions));
    ASSERT_EQ(regions.size(), 1);
    EXPECT_EQ(regions.at(0).toObject().value("name").toString(), "Beijing");
    // An unknown parent is an answer and not a failure: the call returns true with no children.
    // The array still held one region from the call before, so this also shows that old contents
    // are replaced.
    ASSERT_TRUE(projects->GetChildRegions("999", regions));
    EXPECT_TRUE(regions.isEmpty());
}

TEST_F(ProjectMgr, CreationWritesRegionAndAttributesByTypeAndOrganisation) {
    const QString guid = Created("新建");
    // GUIDs are used as map keys and folder names and are compared as text, so one spelling in
    // lower case matters.
    EXPECT_EQ(guid, guid.toLower());
    // Creation also tells the SDK about the new project.
    EXPECT_EQ(info.added.back(), guid.toStdWString());
    ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
    ASSERT_NE(project, nullptr);
    // Compared as exact text. The keys stand in alphabetical order, as QJsonObject writes them,
    // and the fields the card left out are written as empty strings, not dropped.
    EXPECT_EQ(project->GetParam(L"Pa_BelongsRegion"),
              LR"({"cityId":"","cityName":"Beijing","provinceId":"110000","provinceName":"Beijing","regionId":"","regionName":""})");
    EXPECT_EQ(project->GetParam(L"Pa_ExtendedAttr"), LR"({"deptId":"d1","deptName":"HQ"})");
    EXPECT_EQ(project->GetParam(L"basemap"), L"earth");
    EXPECT_EQ(project->GetCode(), L"IOT-7");
    SProjectInfoData read;
    ASSERT_TRUE(projects->GetBelongsRegion(project, read));
    EXPECT_EQ(read.provinceId, "110000");
    EXPECT_TRUE(read.cityId.isEmpty());

    // A BIM project gets no region parameter although the card carries one, and reading its region
    // then returns false.
    const QString bim = Created("模型", "BIM");
    ZKSmartDB::IZKDBProj* bimProject = projects->GetProj(bim);
    EXPECT_TRUE(bimProject->GetParam(L"Pa_BelongsRegion").empty());
    EXPECT_FALSE(projects->GetBelongsRegion(bimProject, read));

    // Without an organisation nothing is written, and the application's pair is read.
    info.org = {};
    // Init has to run again for the manager to take notice of the changed organisation.
    projects->Init();
    bimProject = projects->GetProj(Created("无组织", "BIM"));
    ASSERT_NE(bimProject, nullptr);
    EXPECT_TRUE(bimProject->GetParam(L"Pa_ExtendedAttr").empty());
    projects->SetExtendedAttr(bimProject, {{"deptId", "x"}});
    EXPECT_TRUE(bimProject->GetParam(L"Pa_ExtendedAttr").empty());
    // Written directly into the project, because SetExtendedAttr just above leaves the parameter
    // alone without an organisation. Reading then gives back the application's id and name.
    bimProject->SetParam(L"Pa_ExtendedAttr", LR"({"appID":"console","appName":"控制台"})");
    QMap<QString, QString> attrs;
    projects->GetExtendedAttr(bimProject, attrs);
    EXPECT_EQ(attrs, (QMap<QString, QString>{{"appID", "console"}, {"appName", "控制台"}}));

    // Component codes; a project open before stays open.
    ZKSmartDB::IZKDBComp* comp = ZKSmartDB::GetIDBDirector()->GetProjMgr()->CreateComp(project);
    comp->SetCode(L"C-1");
    ASSERT_TRUE(projects->SaveChange());
    QMap<QString, QString> codes;
    ASSERT_TRUE(projects->GetCompCodeMap(guid, codes));
    EXPECT_EQ(codes.value(QString::fromStdWString(comp->GetGuid().GetText())), "C-1");
    // Opened with an empty folder, so this succeeds only if the project is still held open after
    // GetCompCodeMap has read it.
    EXPECT_NE(ZKSmartDB::GetIDBDirector()->GetProjMgr()->OpenProj(Id(guid), std::wstring()), nullptr);
    EXPECT_FALSE(projects->GetCompCodeMap("5d0e8c1a-0000-4000-8000-000000000001", codes));
}

}  // namespace

namespace {

// Two cards share the GUID "a" on purpose. Lookups, renaming and removal by GUID take the first
// match, and the other card with that GUID stays untouched.
TEST_F(HomePage, CardsKeepTheirOrderAndActOnTheFirstOfAGuid) {
    HalvoEditor::CGridViewListModel* model = cards->GetModel();
    for (const char* guid : {"a", "b", "a"}) {
        auto* card = new HalvoEditor::CGridViewData;
        card->setGuid(guid);
        // The number is the count before the card is added, so the names are a0, b1 and a2, and
        // each card can be told apart even when the GUIDs are equal.
        card->setName(QString(guid) + QString::number(model->count()));
        model->addProjectInfo(card);
    }
    EXPECT_EQ(model->getProjectInfoData(-1), nullptr);
    EXPECT_EQ(model->getProjectInfoData(model->count()), nullptr);
    EXPECT_EQ(model->data(model->index(0), Qt::UserRole + 1), QVariant());
    cards->SetCardName("a", "first");
    EXPECT_EQ(model->getProjectInfoData(0)->name(), "first");
    EXPECT_EQ(model->getProjectInfoData(2)->name(), "a2");
    // Takes row 0 away, which leaves b1 in row 0 and a2 in row 1.
    model->removeProjectInfo("a");
    ASSERT_EQ(model->count(), 2);
    EXPECT_EQ(model->getProjectInfoData(1)->name(), "a2");

    // The same picture again passes through the default one.
    HalvoEditor::CGridViewData* card = model->getProjectInfoData(0);
    card->setImag("file:///x.jpg");
    std::vector<QString> shown;
    QObject::connect(card, &HalvoEditor::CGridViewData::imagChanged, [&] { shown.push_back(card->imag()); });
    // Setting the same address would normally change nothing, and a view would keep the old
    // picture though the file behind it is new. Passing through the default picture gives two
    // changes, so the view loads the file again.
    card->setImag("file:///x.jpg");
    EXPECT_EQ(shown, (std::vector<QString>{"qrc:/images/card_ic_default.png", "file:///x.jpg"}));

    // Both tips speak of 2 files, which matches the two entries passed and not the 3 in b's pair.
    // A pair starting with 0 reads as converting now, while {4, 2} shows place 2 in the queue.
    model->SetConvertTips({{"b", {0, 3}}, {"a", {4, 2}}});
    EXPECT_EQ(model->getProjectInfoData(0)->tipText(), "共有2个文件转化中,\n你的第一个文件转换中");
    EXPECT_EQ(model->getProjectInfoData(1)->tipText(), "共有2个文件转化中,\n你的第一个文件排在第2位.");
    model->SetConvertTips({});
    EXPECT_TRUE(model->getProjectInfoData(1)->tipText().isEmpty());

    // A card of a project neither local nor waiting for an upgrade goes at its refresh.
    cards->RefreshCard("b");
    EXPECT_FALSE(cards->IsContain("b"));
}

// Builds four projects for the flat tree: one on both sides, one only local, and two only on the
// server. The same data is then shown filtered and, at the end, by department.
TEST_F(HomePage, ThePanelListsServerAndLocalProjectsFlatOrByDepartmentWithCountsAndTheFilter) {
    const QString local = Created("本地");
    ASSERT_TRUE(projects->UploadProject(local, false));
    const QString onlyLocal = Created("仅本地");
    registry->AddLocalProject(local);
    registry->AddLocalProject(onlyLocal);
    auto serverProject = [](const wchar_t* guid, const wchar_t* name, bool bim, const wchar_t* dept) {
        HalvoSDK::TSceneProjInfo project;
        project.guid = guid;
        project.name = name;
        project.flag = bim;
        project.customMap = {{L"deptId", dept}};
        return project;
    };
    // The third entry is the local project under another name. Its row must show the local name,
    // so the two sources can be told apart in the check below.
    info.server = {serverProject(L"s-bim", L"B模型", true, L"p1"), serverProject(L"s-cim", L"C场景", false, L"p1"),
                   serverProject(local.toStdWString().c_str(), L"服务器名", false, L"p1")};
    QString error;
    ASSERT_TRUE(projects->LoadServerProjects(error)) << error.toStdString();
    info.org = {};
    projects->Init();

    HalvoEditor::CPanelModel* panel = control->GetPanelModel();
    panel->InitTreeMode();
    EXPECT_FALSE(panel->IsOrgMode());
    // The rows' states come from the service in a task.
    WaitHomeTasks();
    control->RefreshAllStates();
    WaitHomeTasks();
    QMap<QString, QVariantMap> rows = TopRows();
    EXPECT_EQ(rows.size(), 4) << "a project on the server and local has one row";
    EXPECT_EQ(rows.value(local).value("text1").toString(), "本地");
    EXPECT_EQ(rows.value(local).value("image2").toString(), "qrc:/images/state_ic_matched.png");
    EXPECT_EQ(rows.value(onlyLocal).value("image2").toString(), "qrc:/images/state_ic_unmatched.png");
    EXPECT_EQ(rows.value("s-bim").value("image1").toString(), "qrc:/images/bar_ic_bim.png");
    // One BIM and three scene projects make up the four rows; the two local ones were created as
    // CIM and count as scenes.
    EXPECT_EQ(panel->bimProjCount(), 1);
    EXPECT_EQ(panel->sceneProjCount(), 3);
    EXPECT_FALSE(panel->Contains(""));
    // The page's search text is matched against the rows' names.
    auto* sorted = qobject_cast<NWUTILITY::CSortTreeModel*>(qvariant_cast<QSortFilterProxyModel*>(panel->treeModel()));
    ASSERT_NE(sorted, nullptr);
    auto* found = qvariant_cast<NWUTILITY::CTreeModel*>(sorted->search("C场景"));
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->rowCount(), 1);
    EXPECT_EQ(found->item(0)->data(NWUTILITY::CTreeModel::TitleRole).toMap().value("text1").toString(), "C场景");

    QSignalSpy rebuilt(panel, &HalvoEditor::CPanelModel::onTreeModelChanged);
    panel->filterTree("BIM");
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(TopRows().keys(), QStringList{"s-bim"});
    EXPECT_EQ(panel->sceneProjCount(), 3) << "the filter hides rows, the counts stay";
    // The same filter again rebuilds nothing, so the signal count stays at 1.
    panel->filterTree("BIM");
    EXPECT_EQ(rebuilt.count(), 1);
    // A scene project added while the filter shows only BIM leaves both the rows and the scene
    // count as they were.
    panel->AddProject(Created("过滤掉"));
    EXPECT_EQ(panel->sceneProjCount(), 3);
    panel->filterTree("");
    panel->RenameProject("s-cim", "新名");
    EXPECT_EQ(TopRows().value("s-cim").value("text1").toString(), "新名");
    // Takes the scene count from 3 to 2; removing a GUID the tree does not know leaves it at 2.
    panel->RemoveProject(onlyLocal);
    EXPECT_EQ(panel->sceneProjCount(), 2);
    panel->RemoveProject("not-there");
    EXPECT_EQ(panel->sceneProjCount(), 2);

    // By department: a project department holds its projects, another none.
    HalvoSDK::TOrgNode company{L"c", L"公司", false, {}};
    company.children.push_back({L"p1", L"项目部", true, {}});
    company.children.push_back({L"o1", L"办公室", false, {}});
    info.org = company;
    projects->Init();
    panel->InitTreeMode();
    ASSERT_TRUE(panel->IsOrgMode());
    QStandardItem* root = panel->GetRootItem();
    ASSERT_EQ(root->rowCount(), 1);
    QStandardItem* top = root->child(0);
    ASSERT_EQ(top->rowCount(), 2);
    QStandardItem* dept = top->child(0);
    EXPECT_EQ(dept->data(Qt::UserRole + 1).toMap().value("type").toString(), "orgType");
    EXPECT_EQ(dept->rowCount(), 3) << "the server projects of p1";
    EXPECT_EQ(top->child(1)->rowCount(), 0);
}

// One project goes through its whole life on the page. The steps build on each other: each leaves
// the card, the registry, the folder and the service in the state the next one starts from.
TEST_F(HomePage, CreateUploadRefuseAWhileSecondAndRemoveTheLocalCopyThroughTheController) {
    info.org = {};
    projects->Init();
    control->GetPanelModel()->InitTreeMode();
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
    SProjectInfoData card = Card("页面");
    // slotCreateProject takes its input from the information card, so the form is filled before
    // the slot is called.
    infoCard->GetInfo()->LoadProjInfo(card, true);
    control->slotCreateProject();
    ASSERT_EQ(cards->GetModel()->count(), 1);
    const QString guid = cards->GetModel()->getProjectInfoData(0)->guid();
    EXPECT_TRUE(registry->IsLocalProject(guid));
    EXPECT_TRUE(control->GetPanelModel()->Contains(guid));
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_LocalState);
    // A component bound to a device: the binding goes to the SDK after the upload.
    ZKSmartDB::IZKDBComp* device = ZKSmartDB::GetIDBDirector()->GetProjMgr()->CreateComp(projects->GetProj(guid));
    device->SetCode(L"DEV-9");
    const QString deviceGuid = QString::fromStdWString(device->GetGuid().GetText());
    ASSERT_TRUE(projects->SaveChange());

    // Returns at once and the upload runs in the background, so the card's state and the running
    // operation can be checked before any waiting.
    control->slotUploadProject(guid);
    EXPECT_EQ(CardOf(guid)->dealState(), HalvoEditor::CGridViewData::DS_UploadState);
    EXPECT_EQ(control->GetRunning(), HalvoEditor::CEditorControl::RunUpload);
    // A sync and a second upload are both refused while the first upload runs. Each refusal shows
    // its own tip, hence two, and neither is queued for later.
    control->slotSyncProject(guid);
    control->slotUploadProject(guid);
    ASSERT_EQ(tips.count(), 2);
    EXPECT_EQ(tips.at(0).at(1).toString(), "工程上传中，请稍后重试");
    WaitIdle();
    EXPECT_EQ(CardOf(guid)->dealState(), HalvoEditor::CGridViewData::DS_NonState);
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState);
    // The finished upload says so.
    ASSERT_EQ(tips.count(), 3);
    EXPECT_EQ(tips.at(2).at(1).toString(), "工程“页面”已上传到服务器");
    EXPECT_EQ(info.bindings.value(guid), (QMap<QString, QString>{{deviceGuid, "DEV-9"}}));
    HalvoSDK::TSceneProjInfo listed;
    listed.guid = guid.toStdWString();
    listed.name = L"页面";
    // The fake SDK's list does not follow uploads by itself, so the project is entered here before
    // the tree is loaded again.
    info.server = {listed};
    control->reflushProjTree();
    WaitHomeTasks();
    EXPECT_EQ(TopRows().value(guid).value("image2").toString(), "qrc:/images/state_ic_matched.png");
    // The project is already in step, so the slot ends without an operation, and the tip count
    // stays at 3 because no success is reported either.
    control->slotUploadProject(guid);
    WaitHomeTasks();
    EXPECT_EQ(control->GetRunning(), HalvoEditor::CEditorControl::RunNone) << "nothing to upload";
    EXPECT_EQ(CardOf(guid)->dealState(), HalvoEditor::CGridViewData::DS_NonState);
    EXPECT_EQ(tips.count(), 3);

    // The information card shows the local project as created.
    infoCard->showProjectInfo(guid);
    const SProjectInfoData shown = infoCard->GetProjInfo();
    EXPECT_EQ(shown.name, "页面");
    EXPECT_EQ(shown.provinceId, "110000");
    // Coordinates are shown with twelve decimals: the "116.4" typed in comes back as
    // "116.400000000000".
    EXPECT_EQ(shown.longitude, "116.400000000000");
    EXPECT_EQ(shown.templateContent, card.templateContent);

    QStringList rows;
    for (const QJsonValue& row : infoCard->GetInfo()->projInfo()) rows.append(row.toObject().value("key").toString());
    EXPECT_EQ(rows, (QStringList{"工程名称", "工程Guid", "工程类型", "属性模板", "所属行政区"}));
    EXPECT_EQ(infoCard->GetInfo()->projInfo().at(4).toObject().value("value").toObject().value("pId").toString(),
              "110000");

    // The card's edits go into the project, its card and its row.
    infoCard->GetInfo()->setJsonData("工程名称", "改名");
    // A key that matches no row is ignored and does not add one.
    infoCard->GetInfo()->setJsonData("没有这行", "x");
    EXPECT_EQ(infoCard->GetProjInfo().name, "改名");
    // The edit so far lives only in the information card; this slot carries it into the project.
    // As the service still has the old name, the state turns to modified.
    control->slotProjectInfoUpdate();
    EXPECT_EQ(CardOf(guid)->name(), "改名");
    WaitHomeTasks();  // the state comes from the service
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_ModifyState);
    EXPECT_EQ(TopRows().value(guid).value("text1").toString(), "改名");

    // Removal from the list keeps the data of a project the server has.
    control->slotRemoveProject(guid);
    WaitHomeTasks();
    EXPECT_FALSE(cards->IsContain(guid));
    EXPECT_FALSE(registry->IsLocalProject(guid));
    EXPECT_TRUE(QDir(Folder(guid)).exists());

    // A download that fails leaves no card and no half-written folder.
    ASSERT_TRUE(projects->DeleteLocalProject(guid));
    ArmFault(kDropDownloads);
    control->slotTreeDblClick(guid);
    EXPECT_EQ(control->GetRunning(), HalvoEditor::CEditorControl::RunDownload) << "counts as running while the service is asked";
    WaitIdle();
    EXPECT_FALSE(cards->IsContain(guid));
    EXPECT_FALSE(QDir(Folder(guid)).exists());
    ClearFaults();
    control->slotTreeDblClick(guid);
    // The card appears before the download is done, once the service's status has arrived. That is
    // why this waits for the card and not for the operation's end.
    ASSERT_TRUE(waitUntil([&] { return cards->IsContain(guid); })) << "the service said the project may come down";
    EXPECT_EQ(CardOf(guid)->dealState(), HalvoEditor::CGridViewData::DS_DownloadState);
    // The end of the project's closed tab, reported while its download runs, keeps the card.
    control->slotProcessFinsh(0, guid);
    WaitIdle();
    ASSERT_TRUE(cards->IsContain(guid));
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState);
    EXPECT_TRUE(registry->IsLocalProject(guid));

    // Unlike slotRemoveProject before, this one deletes the folder as well; what the service holds
    // is left alone.
    control->slotDeleteProject(guid);

    WaitHomeTasks();
    EXPECT_FALSE(cards->IsContain(guid));
    EXPECT_FALSE(QDir(Folder(guid)).exists());
    EXPECT_EQ(projects->GetProjType(guid), "CIM") << "the server copy stays";
}

// The service takes any id from a member of the enterprise: one that climbs
// out of the image folder removes or writes no file where it leads.
TEST_F(HomePage, AServerProjectsIdThatLeadsOutOfTheImageFolderTouchesNothingThere) {
    TempDir outside{"home-outside"};
    outside.write("x.jpg", "kept");
    const QString imageDir = HalvoEditor::GetAppDir() + "/projImage";
    // The path is given without its extension because the page looks for the id followed by
    // ".jpg". With that added, the id points exactly at the file written above.
    const QString hostile = QDir(imageDir).relativeFilePath(QString::fromStdString(outside.file("x")));
    // If the path did not climb, the rest would pass without testing anything.
    ASSERT_TRUE(hostile.startsWith("../"));
    HalvoSDK::TSceneProjInfo listed;
    listed.guid = hostile.toStdWString();
    listed.name = L"外";
    info.server = {listed};
    QString error;
    ASSERT_TRUE(projects->LoadServerProjects(error)) << error.toStdString();
    // Set up before the card is shown, as the refusal is logged during that call. The project
    // itself is still shown by name, only without a picture.
    QtMessageCapture log;
    infoCard->showProjectInfo(hostile);
    EXPECT_EQ(outside.read("x.jpg"), "kept");
    EXPECT_EQ(infoCard->GetProjInfo().name, "外");
    EXPECT_TRUE(infoCard->GetProjInfo().image.isEmpty());
    EXPECT_EQ(log.count("no image for project " + hostile + ": the name \"" + hostile + ".jpg\" leads out of the folder"),
              1);
}

TEST_F(HomePage, ErrorTipsAddTheSessionSentenceFor40014) {
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
    // An empty reason shows no tip at all.
    control->showErrorMsg("工程上传失败", "");
    EXPECT_EQ(tips.count(), 0);
    // The reason is the service's JSON reply. Code 40014 adds the sentence about logging in again
    // on a new line, while another code such as 500 leaves the plain text.
    control->showErrorMsg("工程上传失败", R"({"code":40014,"msg":"token invalid or expired"})");
    control->showErrorMsg("工程下载失败", R"({"code":500})");
    ASSERT_EQ(tips.count(), 2);
    EXPECT_EQ(tips.at(0).at(0).toString(), "提示");
    EXPECT_EQ(tips.at(0).at(1).toString(), "工程上传失败<br/>登录已过期,请重新登录!");
    EXPECT_EQ(tips.at(1).at(1).toString(), "工程下载失败");
    EXPECT_EQ(control->getVersion(), "V1.0.0");

    // The SDK's reason of a project list that failed reaches the caller and the tip.
    info.serverError = L"the project list could not be fetched: Connection refused";
    QString error;
    EXPECT_FALSE(projects->LoadServerProjects(error));
    EXPECT_EQ(error, "the project list could not be fetched: Connection refused");
    control->reflushProjTree();
    WaitHomeTasks();
    ASSERT_EQ(tips.count(), 3);
    EXPECT_EQ(tips.at(2).at(1).toString(),
              "服务器工程列表加载失败：the project list could not be fetched: Connection refused");
    info.serverError.clear();
}

}  // namespace

namespace {

// The requests of the journal whose route holds part.
std::size_t RouteRequests(const web::json::value& journal, const std::string& part) {
    // Counts by substring over the whole journal, which grows through the suite, so callers take a
    // count before the step they test and compare with it afterwards.
    std::size_t count = 0;
    for (const auto& entry : journal.as_array())
        if (entry.at("route").as_string().find(part) != std::string::npos) ++count;
    return count;
}

// The page's first list of the service's projects comes in a task: a held
// answer holds up no event of the window, the tree shows the projects once it
// came, and a failed list shows its reason.
TEST_F(HomePage, TheStartUpsProjectListComesWhileTheWindowGoesOn) {
    HalvoSDK::TSceneProjInfo listed;
    listed.guid = L"s-slow";
    listed.name = L"慢列表";
    info.server = {listed};
    // The fake SDK makes no request of its own for the list. This hook sends one first, so the
    // fault armed below can hold the list call inside its task.
    info.beforeList = [] { server->Send("GET", "/scene/project"); };
    constexpr int kHeldMs = 10000;
    ArmFault(R"({"method":"GET","pathPrefix":"/scene/project","count":1,"holdMs":)" + std::to_string(kHeldMs) + "}");
    // Started before the list is asked for, so the time measured includes the whole wait. An end
    // below the 10000 ms of the hold proves that the event did not have to wait for the answer.
    QElapsedTimer since;
    since.start();
    StartFlat();
    ASSERT_TRUE(ServiceHoldsTheArmedRequest()) << "the service holds the list";
    ASSERT_TRUE(APostedEventIsHandledWithin(kHeldMs));
    EXPECT_LT(since.elapsed(), kHeldMs);
    EXPECT_FALSE(TopRows().contains("s-slow")) << "the posted event came before the service's answer";
    ClearFaults();
    WaitHomeTasks();
    EXPECT_EQ(TopRows().value("s-slow").value("text1").toString(), "慢列表");
    // The hook is taken out before the next list, which is to fail without a request to the
    // service.
    info.beforeList = nullptr;

    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
    info.serverError = L"the project list could not be fetched: Connection refused";
    projects->Init();
    WaitHomeTasks();
    ASSERT_EQ(tips.count(), 1);
    EXPECT_EQ(tips.at(0).at(1).toString(),
              "服务器工程列表加载失败：the project list could not be fetched: Connection refused");
    EXPECT_TRUE(TopRows().contains("s-slow")) << "a failed list keeps the last one";
    info.serverError.clear();
}

TEST_F(HomePage, TheRegionModelListsTheFirstCountrysRegionsAndAsksForChildrenOnce) {
    HalvoEditor::CAdministrativeRegion* regions = control->GetRegionModel();
    // Filled while the page started: the first country is "86", and its one region is Beijing.
    ASSERT_EQ(regions->cityArray().size(), 1);
    const QJsonObject beijing = regions->cityArray().at(0).toObject();
    EXPECT_EQ(beijing.value("id").toString(), "110000");
    EXPECT_EQ(beijing.value("name").toString(), "Beijing");
    EXPECT_DOUBLE_EQ(beijing.value("latitude").toDouble(), 39.9);
    EXPECT_DOUBLE_EQ(beijing.value("longitude").toDouble(), 116.4);
    const std::size_t before = RouteRequests(server->Journal(), "/uc/area/parent");
    // Beijing has no children on this service. The empty answer is remembered like any other, so
    // the second call adds no request to the journal.
    EXPECT_TRUE(regions->getChildRegionList("110000").isEmpty());
    EXPECT_TRUE(regions->getChildRegionList("110000").isEmpty());
    EXPECT_EQ(RouteRequests(server->Journal(), "/uc/area/parent"), before + 1);
}

}  // namespace

namespace {

TEST_F(HomePage, AnUploadRefusedForAnExpiredSessionEndsWithTheLoginSentence) {
    const QString guid = Created("过期", "BIM");
    registry->AddLocalProject(guid);
    cards->AddProjectCard(guid);
    // The session is changed after the project was created, so the upload is the step that meets
    // the refusal. SetUp connects the manager anew for the next test.
    ZKSmartDB::GetIDBDirector()->GetProjMgr()->GetNetAccess()->LoginByToken(L"tok-expired-0123456789");
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
    control->slotUploadProject(guid);
    WaitIdle();
    ASSERT_FALSE(tips.isEmpty());
    // The last tip is read, because other tips may come before it.
    EXPECT_EQ(tips.last().at(1).toString(), "工程上传失败<br/>登录已过期,请重新登录!");
    EXPECT_TRUE(info.bindings.isEmpty()) << "no bindings after a failed upload";
    EXPECT_EQ(CardOf(guid)->dealState(), HalvoEditor::CGridViewData::DS_NonState);
    EXPECT_NE(projects->GetProj(guid), nullptr) << "the local project stays usable";
}

}  // namespace

namespace {

TEST_F(HomePage, TheRefreshShowsAServerChangeOnTheCardAndSkipsWhileAnOperationRuns) {
    FlatTree();
    const QString guid = Shown("刷新");
    control->UpdateProjectState(guid);  // the state comes from the service
    WaitHomeTasks();
    EXPECT_EQ(control->RefreshTimer().interval(), HalvoEditor::CEditorControl::kRefreshMs);
    EXPECT_TRUE(control->RefreshTimer().isActive());
    ChangeOnServer(guid, L"theirs");

    // The page has not asked for the state since the other user's change, and an upload with no
    // local change does not show it on the card. That leaves the old state in place for the
    // refresh to replace.
    control->slotUploadProject(guid);  // nothing to upload: the card still shows "in step"
    WaitHomeTasks();
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState);
    // The service holds the state request: the window's thread goes on meanwhile.
    ArmFault(kHoldStates);
    // Called directly, so the test need not wait for the timer's interval.
    control->OnRefreshTimer();
    EXPECT_TRUE(control->IsRefreshing());
    control->OnRefreshTimer();  // a second tick while one runs starts none
    // Gives the event loop time in which an answer could be shown. As the service still holds it,
    // the card must stay as it is.
    QTest::qWait(50);
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState);
    ClearFaults();
    WaitRefreshed();
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_UpdateState);
    EXPECT_EQ(TopRows().value(guid).value("image2").toString(), "qrc:/images/update.png");

    // While the update runs the refresh leaves the card alone.
    control->slotSyncProject(guid);
    EXPECT_TRUE(control->IsBusy());
    // A marker set by hand that matches neither the old nor the new state. If the tick did touch
    // the card, the marker would be gone; it goes only when the update itself ends.
    CardOf(guid)->setStateType(HalvoEditor::CGridViewData::ST_ConflictState);
    control->OnRefreshTimer();
    EXPECT_FALSE(control->IsRefreshing());
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_ConflictState);
    WaitIdle();
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState);
}

// A tab's end refreshes its project's card and row, a project picked in the
// tree asks for its status first: a request the service holds back holds up
// no event of the window's thread.
TEST_F(HomePage, AProjectsStateIsAskedForWhileTheWindowGoesOn) {
    FlatTree();
    const QString guid = Shown("慢服务");
    // Uploading through the manager does not set the card's state, so it is asked for once to have
    // a known starting point.
    control->UpdateProjectState(guid);  // the state comes from the service
    WaitHomeTasks();
    ASSERT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState);
    ChangeOnServer(guid, L"theirs");

    ArmFault(kHoldStates);
    QElapsedTimer since;
    since.start();
    control->UpdateProjectState(guid);
    ASSERT_TRUE(ServiceHoldsTheArmedRequest()) << "the service holds the state request";
    ASSERT_TRUE(APostedEventIsHandledWithin(10000));
    // The hold lasts 20000 ms, so an event handled within 10000 ms cannot have waited for the
    // answer.
    EXPECT_LT(since.elapsed(), 10000);
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState)
        << "the posted event came before the service's answer";
    ClearFaults();
    WaitHomeTasks();
    EXPECT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_UpdateState);
    EXPECT_EQ(TopRows().value(guid).value("image2").toString(), "qrc:/images/update.png");

    // A server project picked in the tree: its download waits for the held
    // status, counted as running so that no other operation starts meanwhile.
    const QString fetched = Created("慢下载");
    ASSERT_TRUE(projects->UploadProject(fetched, false));
    // With the local copy deleted and the project put into the SDK's list, the tree shows it as
    // one that only the server has, and a double click means download.
    ASSERT_TRUE(projects->DeleteLocalProject(fetched));
    HalvoSDK::TSceneProjInfo listed;
    listed.guid = fetched.toStdWString();
    listed.name = L"慢下载";
    info.server = {listed};
    control->reflushProjTree();
    WaitHomeTasks();
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
    ArmFault(kHoldStates);
    control->slotTreeDblClick(fetched);
    ASSERT_TRUE(ServiceHoldsTheArmedRequest());
    ASSERT_TRUE(APostedEventIsHandledWithin(10000));
    EXPECT_FALSE(cards->IsContain(fetched)) << "the posted event came before the service's answer";
    // Aimed at a different project: there is one operation at a time for the whole page, not one
    // for each project.
    control->slotSyncProject(guid);
    ASSERT_EQ(tips.count(), 1);
    EXPECT_EQ(tips.at(0).at(1).toString(), "工程下载中，请稍后重试");
    ClearFaults();
    WaitIdle();
    ASSERT_TRUE(cards->IsContain(fetched));
    EXPECT_TRUE(QDir(Folder(fetched)).exists());
    // Still the one refusal from before; a download that succeeds shows no tip.
    EXPECT_EQ(tips.count(), 1);
}

}  // namespace

namespace {

// Removing a local copy asks the service whether it has the project: a held
// answer holds up no event of the window; without an answer the state the
// card showed decides, and data the page did not ask about stays.
TEST_F(HomePage, RemovingALocalCopyAsksTheServiceWhileTheWindowGoesOn) {
    FlatTree();
    const QString guid = Shown("慢移除");
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);

    control->UpdateProjectState(guid);
    WaitHomeTasks();
    ASSERT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState);
    auto* database = static_cast<ZKSmartDB::CZKDBProjMgr*>(ZKSmartDB::GetIDBDirector()->GetProjMgr());
    // The manager is pointed at a place where no connection can be made, so the removal gets no
    // answer, as opposed to a refusal. The connection is restored before the checks go on.
    fake::ConnectManager(*database, "http://127.0.0.1:1");  // nobody listens there
    control->slotRemoveProject(guid);
    WaitHomeTasks();
    fake::ConnectManager(*database, server->Url());
    EXPECT_FALSE(cards->IsContain(guid));
    EXPECT_FALSE(registry->IsLocalProject(guid));
    EXPECT_TRUE(QDir(Folder(guid)).exists()) << "the card showed the project in step with the service";

    // A refusal reads as "not on the service", but the page asked nothing: the data stays.
    registry->AddLocalProject(guid);
    cards->AddProjectCard(guid);
    control->UpdateProjectState(guid);
    WaitHomeTasks();
    ASSERT_EQ(CardOf(guid)->stateType(), HalvoEditor::CGridViewData::ST_SynchroState);
    // Here the service does answer, but with an error. Taken as "the project is not there", that
    // would call for deleting the only copy, so the folder must still exist afterwards.
    ArmFault(R"({"method":"GET","pathPrefix":"/v1.0/service/bp/project/getUploadStatusById","count":1,"status":503})");
    control->slotRemoveProject(guid);
    WaitHomeTasks();
    ClearFaults();
    EXPECT_FALSE(cards->IsContain(guid));
    EXPECT_TRUE(QDir(Folder(guid)).exists()) << "no data goes that the page did not ask about";

    registry->AddLocalProject(guid);
    cards->AddProjectCard(guid);
    ArmFault(kHoldStates);
    control->slotRemoveProject(guid);
    ASSERT_TRUE(ServiceHoldsTheArmedRequest()) << "the service holds the state request";
    ASSERT_TRUE(APostedEventIsHandledWithin(10000));
    EXPECT_TRUE(cards->IsContain(guid)) << "the posted event came before the service's answer";
    ClearFaults();
    WaitHomeTasks();
    EXPECT_FALSE(cards->IsContain(guid));
    EXPECT_FALSE(registry->IsLocalProject(guid));
    EXPECT_TRUE(QDir(Folder(guid)).exists()) << "the service has the project: its data stays";
    EXPECT_EQ(tips.count(), 0);
}

// Both ask the same model database: an operation asked for while the
// refresh runs starts once the refresh has returned, and ends with its own
// result.
TEST_F(HomePage, AnOperationAskedForDuringARefreshStartsAfterIt) {
    FlatTree();
    const QString shown = Created("刷新中");
    ASSERT_TRUE(projects->UploadProject(shown, false));
    registry->AddLocalProject(shown);
    cards->AddProjectCard(shown);
    const QString fetched = Created("下载");
    ASSERT_TRUE(projects->UploadProject(fetched, false));
    ASSERT_TRUE(projects->DeleteLocalProject(fetched));
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);

    ArmFault(kHoldStates);
    control->OnRefreshTimer();
    ASSERT_TRUE(control->IsRefreshing());
    // The refresh's state request is the one held, not the window's own ones.
    ASSERT_TRUE(ServiceHoldsTheArmedRequest());
    control->slotTreeDblClick(fetched);
    // The download counts as running although it is still waiting for the refresh, which is what
    // makes the upload below be refused.
    EXPECT_TRUE(control->IsBusy());
    EXPECT_EQ(control->GetRunning(), HalvoEditor::CEditorControl::RunDownload);
    control->slotUploadProject(shown);
    ASSERT_EQ(tips.count(), 1) << "a second operation is refused meanwhile";
    EXPECT_EQ(tips.at(0).at(1).toString(), "工程下载中，请稍后重试");
    // The download's own status request is a task too. Once it has finished, the refresh is the
    // only task left running, which shows that the download itself was not started beside it.
    EXPECT_TRUE(waitUntil(
        [] { return QORA::ProjectTasks::getInstance()->runningOf(HalvoEditor::CAsyncWorker::kScope).size() == 1; }))
        << "only the refresh runs once the download's status came";
    // The download starts from the refresh's end, after the service drops downloads.
    ClearFaults();
    ArmFault(kDropDownloads);
    WaitRefreshed();
    WaitIdle();
    // The first tip is the refused upload, the second the download's own failure; the refresh adds
    // none.
    ASSERT_EQ(tips.count(), 2);
    EXPECT_EQ(tips.at(1).at(1).toString(), "工程下载失败");
    EXPECT_FALSE(cards->IsContain(fetched));
    EXPECT_FALSE(QDir(Folder(fetched)).exists());
}

TEST_F(HomePage, TheDepartmentPickerHoldsTheOrganisationWithItsProjectDepartmentsSelectable) {
    QStandardItem* root = infoCard->GetOrgModel()->invisibleRootItem();
    // The organisation from SetUp is a single node that is not a project department, so it is
    // listed but cannot be selected.
    ASSERT_EQ(root->rowCount(), 1);
    const QVariantMap top = root->child(0)->data(Qt::UserRole + 1).toMap();
    EXPECT_EQ(top.value("id").toString(), "d1");
    EXPECT_EQ(top.value("name").toString(), "HQ");
    EXPECT_FALSE(top.value("canSelect").toBool());
}

TEST_F(HomePage, WebPagesReadAndReplaceTheShownProjectsTemplate) {
    // The object takes no arguments and reaches the information card's content through the
    // application, so it reads and writes whatever project is shown there.
    HalvoEditor::Prop prop;
    EXPECT_TRUE(prop.getProp().isEmpty()) << "no card filled yet";
    QSignalSpy changed(infoCard->GetInfo(), &HalvoEditor::CProjectInfo::templateContentChanged);
    prop.setProp(R"({"rows":[1]})");
    EXPECT_EQ(changed.count(), 1);
    // The same text again gives no second signal, so a web page that writes back what it has read
    // starts no endless exchange.
    prop.setProp(R"({"rows":[1]})");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(prop.getProp(), R"({"rows":[1]})");

    // The template goes out as an indented "CompTemplate.json"; text that is no JSON writes nothing.
    TempDir out("home-export");
    const QString folder = QString::fromStdString(out.path().string());
    ASSERT_TRUE(infoCard->GetInfo()->ExportTemplateTo(folder));
    // The indentation of four spaces and the final newline are those of QJsonDocument's indented
    // form.
    EXPECT_EQ(out.read("CompTemplate.json"), "{\n    \"rows\": [\n        1\n    ]\n}\n");
    // The template takes the text as it is, and only the export needs JSON. The earlier file is
    // removed next, so that its absence afterwards proves that nothing was written.
    prop.setProp("not json");
    QFile::remove(folder + "/CompTemplate.json");
    EXPECT_FALSE(infoCard->GetInfo()->ExportTemplateTo(folder));
    EXPECT_FALSE(out.exists("CompTemplate.json"));
    EXPECT_EQ(infoCard->GetProjInfo().templateContent, "not json");
}

}  // namespace

namespace {

// A file beside the program, as the home reads its settings; removed at the end.
struct FileBesideProgram {
    // An existing file of that name is overwritten. The local QFile closes at the end of the
    // constructor, so the content is on disk before the code under test reads it. EXPECT is used
    // because ASSERT cannot stand in a constructor.
    FileBesideProgram(const QString& name, const QByteArray& content)
        : path(QCoreApplication::applicationDirPath() + "/" + name) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // Does no harm when the test has already removed the file itself.
    ~FileBesideProgram() { QFile::remove(path); }
    QString path;
};

TEST_F(HomePage, AProjectItsTabReopenedAndItsEndedTabProcessRefreshItsCardAndTreeEntry) {
    FlatTree();
    const QString guid = Shown("打开前", false);
    // Added after SetUp has initialised the other managers, so the two calls below do that by
    // hand.
    auto* tabs = app().AddMgr<HalvoEditor::CTabMgr>(6);
    tabs->Init();
    tabs->OnViewReady();

    // The tab stores a new name in the project while the home holds its copy open.
    ZKSmartDB::CZKDBProjMgr tab;
    fake::ConnectManager(tab, server->Url());
    ZKSmartDB::IZKDBProj* copy = tab.OpenProj(Id(guid), projects->GetDataDir().toStdWString());
    ASSERT_NE(copy, nullptr);
    copy->SetName(L"标签改名");
    ASSERT_TRUE(tab.SaveChange());
    EXPECT_EQ(CardOf(guid)->name(), "打开前");
    // The slot is called by name, so the text must match its spelling exactly. Being on this
    // thread, the call is direct and its effect can be checked at once. The message asks the home
    // to open the project again.
    ASSERT_TRUE(QMetaObject::invokeMethod(tabs, "onReadyReay", Q_ARG(QString, guid),
                                          Q_ARG(QByteArray, QJsonDocument(QJsonObject{{"ReOpenProj", guid}}).toJson())));
    EXPECT_EQ(CardOf(guid)->name(), "标签改名");
    EXPECT_EQ(TopRows().value(guid).value("text1").toString(), "标签改名");

    // A tab started for the project gets its type; when its process ends the card is refreshed.
    QtMessageCapture log;
    tabs->openTab(guid);
    ASSERT_TRUE(waitUntil([&] { return log.count(R"("projMode":"CIM")") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return log.count("received winid") == 1; })) << "the tab is connected";
    // A wrong name is put on the card on purpose. Only a refresh that reads the project again
    // brings back the right one.
    cards->SetCardName(guid, "旧名");
    tabs->closeTab(guid);
    EXPECT_TRUE(waitUntil([&] { return CardOf(guid)->name() == "标签改名"; }));
}

// Calls the slot that ends a demo download directly, once for success and once for failure. In
// both cases the demo goes; the clone gets its card, entry and row only on success, and loses its
// folder on failure.
TEST_F(HomePage, AFinishedDemoDownloadHandsTheCardToTheCloneAndDropsTheDemo) {
    FlatTree();
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "downloaded" : "failed");
        const QString demo = Created("示例");
        const QString clone = Created("示例副本");
        cards->AddProjectCard(demo);
        // Made anew in each round, so the counts start at zero.
        QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);
        control->onDownloadDemoFinished(demo, clone, ok, ok ? QString() : R"({"code":40014})");
        EXPECT_EQ(CardOf(demo), nullptr);
        EXPECT_FALSE(QDir(Folder(demo)).exists()) << "the demo itself is not kept";
        EXPECT_EQ(QDir(Folder(clone)).exists(), ok);
        EXPECT_EQ(registry->IsLocalProject(clone), ok);
        EXPECT_EQ(TopRows().contains(clone), ok);
        if (ok) {
            ASSERT_NE(CardOf(clone), nullptr);
            EXPECT_EQ(CardOf(clone)->name(), "示例副本");
            EXPECT_TRUE(tips.isEmpty());
        } else {
            EXPECT_EQ(CardOf(clone), nullptr);
            ASSERT_EQ(tips.size(), 1);
            EXPECT_EQ(tips.at(0).at(1).toString(), "工程下载失败<br/>登录已过期,请重新登录!");
        }
    }
}

TEST_F(HomePage, TheCardsProjectionRowFollowsTheSessionTheTypeAndTheEditorSetting) {
    struct Case {
        bool sdk;
        const char* proj4Info;
        const char* type;
        bool shown;
    };
    // The table amounts to this: with the SDK session the row is shown for both types whatever the
    // setting says; without it, the setting must be "1" and the type must not be BIM.
    const Case cases[] = {{false, "0", "CIM", false}, {false, "1", "CIM", true}, {false, "1", "BIM", false},
                          {true, "0", "BIM", true},   {true, "0", "CIM", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.sdk ? " sdk " : " ") + c.proj4Info);
        {
            FileBesideProgram config("editorConfig.json", QByteArray(R"({"proj4_info":")") + c.proj4Info + "\"}");
            // The setting is read here and kept, so the file may go at the end of the block.
            EditorShared::CommonConfig::getInstance().initCommonConfig();
        }
        control->setIsBimKit(c.sdk);
        HalvoEditor::SProjectInfoData record = Card("投影", c.type);
        record.proj4 = "+proj=longlat";
        infoCard->GetInfo()->LoadProjInfo(record, true);
        bool shown = false;
        for (const QJsonValue& row : infoCard->GetInfo()->projInfo())
            shown = shown || row.toObject().value("key").toString() == "地理坐标系投影参数（PROJ4标准参数）";
        EXPECT_EQ(shown, c.shown);
    }
    // CommonConfig is one object shared by the program, so it is loaded once more with an empty
    // value; the last case's setting would otherwise stay for the tests that follow.
    FileBesideProgram config("editorConfig.json", R"({"proj4_info":""})");
    EditorShared::CommonConfig::getInstance().initCommonConfig();
}

TEST_F(HomePage, TheExpandAttributesBesideTheProgramAreKeptByKeyTheLastOfAKeyWinning) {
    FileBesideProgram file("ProjectExpandAttr.json", R"({"insert":3,"expands":[
        {"key":"楼层","value":"1","readOnly":true,"type":0},
        {"key":"用途"},
        {"key":"楼层","value":"2","type":1}]})");
    // A controller of its own, because the page's was initialised in SetUp, before this file was
    // written.
    HalvoEditor::CInfoCardController card;
    card.Init();
    const HalvoEditor::CProjectInfo* info = card.GetInfo();
    EXPECT_EQ(info->GetInsertPos(), 3);
    ASSERT_EQ(info->GetExpandAttrs().keys(), (QStringList{"楼层", "用途"}));
    // The later entry replaces the earlier one as a whole. It has no "readOnly", so the value is
    // false and not the true of the first entry.
    const HalvoEditor::CProjectInfo::TExpandAttr floor = info->GetExpandAttrs().value("楼层");
    EXPECT_EQ(floor.value, "2");
    EXPECT_FALSE(floor.readOnly);
    EXPECT_EQ(floor.type, 1);
    const HalvoEditor::CProjectInfo::TExpandAttr use = info->GetExpandAttrs().value("用途");
    EXPECT_TRUE(use.value.isEmpty());
    EXPECT_EQ(use.type, 0);

    // Without the file nothing is loaded.
    QFile::remove(file.path);
    HalvoEditor::CInfoCardController bare;
    bare.Init();
    EXPECT_EQ(bare.GetInfo()->GetInsertPos(), 0);
    EXPECT_TRUE(bare.GetInfo()->GetExpandAttrs().isEmpty());
}

TEST_F(HomePage, AServerProjectsCardRenamesItOnTheServiceAndInTheTreeOnlyWhenTheServiceAgrees) {
    FlatTree();
    const QString guid = Created("旧名");
    ASSERT_TRUE(projects->UploadProject(guid, false));
    control->GetPanelModel()->AddProject(guid);
    // Renaming and the web pages go through VXMApi, which is given the service and session
    // separately from the model database.
    EditorShared::VXMApi::init(QString::fromStdString(server->Url()), "tok-demo-0123456789");
    // Asks the service itself, past the page, so a name shown in the tree cannot pass for one that
    // was stored. An answer without data gives an empty text.
    const auto serviceName = [&] {
        const auto found = LocalCloud::testing::JsonOf(server->Send(
            "GET", "/v1.0/service/bp/project/find?id=" + guid.toStdString() + "&access_token=tok-demo-0123456789"));
        return found.has_field("data") ? QString::fromStdString(found.at("data").at("name").as_string()) : QString();
    };
    SProjectInfoData record;
    record.guid = guid;
    record.name = "旧名";
    record.type = "CIM";
    HalvoEditor::CProjectInfo* card = infoCard->GetInfo();
    QSignalSpy shown(card, &HalvoEditor::CProjectInfo::projInfoChanged);

    // The service refuses: the tree keeps the name, the card is shown again.
    card->LoadProjInfo(record, false);
    card->setJsonData("工程名称", "拒绝的名");
    ArmFault(R"({"method":"POST","pathPrefix":"/v1.0/service/bp/project/setProjectName","count":1,"status":500})");
    // Loading and editing the card may already have sent this signal; from here on it can only
    // come from the refused rename.
    shown.clear();
    // The answer comes later through the event loop, so the test waits for its effect and does not
    // look at the result straight away.
    card->changeServiceProjName();
    ASSERT_TRUE(waitUntil([&] { return shown.count() == 1; })) << "the card is shown again once the service answered";
    ClearFaults();
    EXPECT_EQ(serviceName(), "旧名");
    EXPECT_EQ(TopRows().value(guid).value("text1").toString(), "旧名");

    // The edited row renames the project; confirming again asks nothing.
    card->LoadProjInfo(record, false);
    card->setJsonData("工程名称", "新名");
    card->changeServiceProjName();
    ASSERT_TRUE(waitUntil([&] { return TopRows().value(guid).value("text1").toString() == "新名"; }));
    EXPECT_EQ(serviceName(), "新名");
    // The card's name now equals the one the service has, so confirming it again must add no
    // request to this count.
    const std::size_t renames = RouteRequests(server->Journal(), "setProjectName");
    card->changeServiceProjName();
    WaitHomeTasks();
    EXPECT_EQ(RouteRequests(server->Journal(), "setProjectName"), renames);
}

// Takes the URLs that would go to the system's browser.
class BrowserCatcher : public QObject {
    Q_OBJECT
public:
    // The handler is set for the whole program and called by name, which is why open is a slot.
    BrowserCatcher() { QDesktopServices::setUrlHandler("http", this, "open"); }
    // Without this the desktop services would keep a pointer to a destroyed object.
    ~BrowserCatcher() override { QDesktopServices::unsetUrlHandler("http"); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(HomePage, WebPagesOpenInTheBrowserOnlyForProjectsTheServiceHas) {
    const QString local = Created("只在本地");
    const QString uploaded = Created("已上传");
    ASSERT_TRUE(projects->UploadProject(uploaded, false));
    EditorShared::VXMApi::init(QString::fromStdString(server->Url()), "tok-demo-0123456789");
    BrowserCatcher browser;
    QSignalSpy tips(boxes, &HalvoEditor::CMessageBoxMgr::sigShowTip);

    // This project was never uploaded, so the service has no page for it and the user is told to
    // upload first.
    control->openWebProj(local);
    ASSERT_TRUE(waitUntil([&] { return tips.size() == 1; }));
    EXPECT_EQ(tips.at(0).at(1).toString(), "服务器没有本工程,请先上传");
    EXPECT_TRUE(browser.opened.isEmpty());

    control->openWebProj(uploaded);
    ASSERT_TRUE(waitUntil([&] { return browser.opened.size() == 1; }));
    // Asked for only after the first page has opened, so the order of the caught URLs is fixed:
    // preview first, console second.
    control->openWebConsole();
    ASSERT_TRUE(waitUntil([&] { return browser.opened.size() == 2; }));
    EXPECT_EQ(browser.opened.at(0).path(), "/web/preview/" + uploaded);
    EXPECT_EQ(browser.opened.at(1).path(), "/web/console");

    // A refused request opens nothing and shows nothing.
    ArmFault(R"({"method":"GET","pathPrefix":"/v1.0/service/bp/project/webPreviewUrl","count":1,"status":500})");
    // Opens the project that worked before, so the missing page can only be due to the refused
    // request.
    control->openWebProj(uploaded);
    WaitHomeTasks();
    EXPECT_EQ(browser.opened.size(), 2);
    EXPECT_EQ(tips.size(), 1);

    // A service that holds the request back holds up no event of the window's thread.
    constexpr int kHeldMs = 10000;
    // Holds the console's address for 10000 ms; the checks below must be through before that. Once
    // the fault is cleared, the held request still ends in the page being opened.
    ArmFault(R"({"method":"GET","pathPrefix":"/v1.0/service/bp/project/dashboardLoginUrl","count":1,"holdMs":)" +
             std::to_string(kHeldMs) + "}");
    QElapsedTimer since;
    since.start();
    control->openWebConsole();
    ASSERT_TRUE(ServiceHoldsTheArmedRequest()) << "the service holds the request";
    ASSERT_TRUE(APostedEventIsHandledWithin(kHeldMs));
    EXPECT_LT(since.elapsed(), kHeldMs);
    EXPECT_EQ(browser.opened.size(), 2) << "the posted event came before the service's answer";
    ClearFaults();
    ASSERT_TRUE(waitUntil([&] { return browser.opened.size() == 3; }));
    EXPECT_EQ(browser.opened.at(2).path(), "/web/console");
}

}  // namespace

#include "ProjectMgrTest.moc"
