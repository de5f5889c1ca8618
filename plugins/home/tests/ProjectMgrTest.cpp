// The server project manager against the local cloud service: states and
// their icons as edits happen on both sides, download and removal of local
// copies, uploads and updates of project families with their signals, the
// service refusing or going away mid-transfer, creation with region and
// attributes, the region lists and the worker thread.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

#include <filesystem>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/tests/FakeSdkPlugin.h"
#include "testing/TempDir.h"
#include "testing/db/ServiceManager.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CHomeApp;
using HalvoEditor::CProjectMgr;
using HalvoEditor::SProjectInfoData;
namespace fake = ZKSmartDB::testing;

std::wstring WideOf(const std::string& text) { return QString::fromStdString(text).toStdWString(); }

// The SDK plug-in's organisation and its local-project list.
class OrgProjectInfo : public HalvoSDK::IProjectInfoMgr {
public:
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return nullptr; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin*) override {}
    bool GetOrgTree(HalvoSDK::TOrgNode& root) override {
        root = org;
        return true;
    }
    bool GetServerProjectTree(std::list<HalvoSDK::TSceneProjInfo>& projects, std::wstring&) override {
        projects = server;
        return true;
    }
    void AddLocalProject(const HalvoSDK::TLocalProjInfo& project) override { added.push_back(project.guid); }
    void RemoveLocalProject(const std::wstring& guid) override { removed.push_back(guid); }

    HalvoSDK::TOrgNode org;
    std::list<HalvoSDK::TSceneProjInfo> server;
    std::vector<std::wstring> added;
    std::vector<std::wstring> removed;
};

class ProjectMgr : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qtTestApp();
        server = new LocalCloud::testing::ServerProcess(LocalCloud::testing::TestSeed());
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(server->Started()) << server->Error();
        info.org.id = L"d1";
        info.org.name = L"HQ";
        sdk.projectInfo = &info;
        app().SetSDKPlugin(&sdk);
        auto* director = ZKSmartDB::GetIDBDirector();
        ASSERT_TRUE(director->InitProjMgr(WideOf(server->Url())));
        fake::ConnectManager(*static_cast<ZKSmartDB::CZKDBProjMgr*>(director->GetProjMgr()), server->Url());
        const QString appDir = QString::fromStdString(home.path().string());
        projects = app().AddMgr<CProjectMgr>(3, appDir);
        registry = app().AddMgr<HalvoEditor::CLocalProjectInfoMgr>(4, appDir, &info);
        app().ForEachMgr([](HalvoEditor::IMgrObj* manager) { manager->Init(); });
        fake::ConnectManager(other, server->Url());
    }
    void TearDown() override {
        app().UnInit();
        app().SetSDKPlugin(nullptr);
        ClearFaults();
    }
    static CHomeApp& app() { return CHomeApp::GetInstance(); }

    static void ArmFault(const std::string& fault) {
        const auto reply = server->Admin("POST", "/_admin/faults", fault);
        ASSERT_EQ(reply.status, 200) << reply.body;
    }
    static void ClearFaults() { server->Admin("DELETE", "/_admin/faults"); }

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
    QString Created(const QString& name, const QString& type = "CIM") {
        ZKSmartDB::IZKDBProj* project = projects->CreateProject(Card(name, type));
        EXPECT_NE(project, nullptr) << projects->GetLastError().toStdString();
        return project ? QString::fromStdWString(project->GetGuid().GetText()) : QString();
    }
    QString Folder(const QString& guid) const { return projects->GetDataDir() + "/proj_" + guid; }
    // A component added and saved in the project as the given manager holds it.
    static void Edit(ZKSmartDB::IZKDBProjMgr& manager, ZKSmartDB::IZKDBProj* project, const wchar_t* name) {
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
        ASSERT_TRUE(other.DownloadProj(Id(guid), otherRoot.wide()) || other.UpdateProj(Id(guid), otherRoot.wide()))
            << fake::Narrow(other.GetLastError());
        Edit(other, other.OpenProj(Id(guid), otherRoot.wide()), name);
        ASSERT_TRUE(other.UploadProj(Id(guid), otherRoot.wide(), false, nullptr)) << fake::Narrow(other.GetLastError());
    }

    static LocalCloud::testing::ServerProcess* server;
    TempDir home{"home-projects"};
    TempDir otherRoot{"home-other"};
    OrgProjectInfo info;
    FakeSdkPlugin sdk;
    CProjectMgr* projects = nullptr;
    HalvoEditor::CLocalProjectInfoMgr* registry = nullptr;
    ZKSmartDB::CZKDBProjMgr other;
};

LocalCloud::testing::ServerProcess* ProjectMgr::server = nullptr;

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

    Edit(*ZKSmartDB::GetIDBDirector()->GetProjMgr(), projects->GetProj(guid), L"mine");
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/modify.png");
    ASSERT_TRUE(projects->UploadProject(guid, false));
    ChangeOnServer(guid, L"theirs");
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/update.png");
    ASSERT_TRUE(projects->UpdateProject(guid)) << projects->GetLastError().toStdString();
    EXPECT_EQ(projects->GetProjStatus(guid), 1);

    ChangeOnServer(guid, L"theirs again");
    Edit(*ZKSmartDB::GetIDBDirector()->GetProjMgr(), projects->GetProj(guid), L"mine again");
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/conflict.png");
    ASSERT_TRUE(projects->SyncProject(guid));
    EXPECT_EQ(projects->GetProjStatus(guid), 4) << "a project changed on both sides is not updated by a sync";

    // The service's upload status decides before any comparison.
    const std::string beat = R"({"id":")" + guid.toStdString() + R"(","type":"CIM","uploadStatus":"-1"})";
    ASSERT_EQ(server->Send("POST", "/v1.0/service/bp/project/heartbeat?access_token=tok-demo-0123456789", beat,
                           "Content-Type: application/json\r\n")
                  .status,
              200);
    EXPECT_EQ(projects->GetProjStatusIcon(guid), "qrc:/images/fail.png");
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
    EXPECT_EQ(projects->GetProjType(guid), "CIM") << "the server copy stays";

    HalvoEditor::CAsyncWorker worker(HalvoEditor::CAsyncWorker::DownLoad, guid);
    QSignalSpy finished(&worker, &HalvoEditor::CAsyncWorker::singSyncFinish);
    worker.start();
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(finished.at(0).at(0).toString(), guid);
    EXPECT_TRUE(finished.at(0).at(1).toBool()) << finished.at(0).at(2).toString().toStdString();
    worker.wait();
    EXPECT_TRUE(registry->IsLocalProject(guid));
    ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetName(), L"往返");
    EXPECT_EQ(projects->GetProjStatus(guid), 1);
}

TEST_F(ProjectMgr, RefusalsAndALostServiceEndCleanlyAndTheProjectStaysUsable) {
    const QString guid = Created("故障");
    QSignalSpy after(projects, &CProjectMgr::afterUpload);
    ArmFault(R"({"method":"POST","pathPrefix":"/v1.0/service/bp/component/batchInsert","count":1,"status":500})");
    EXPECT_FALSE(projects->UploadProject(guid, false));
    EXPECT_EQ(after.count(), 1);
    EXPECT_FALSE(projects->GetLastError().isEmpty());
    ClearFaults();
    ASSERT_TRUE(projects->UploadProject(guid, false)) << projects->GetLastError().toStdString();
    EXPECT_EQ(projects->GetProjStatus(guid), 1);

    ASSERT_TRUE(projects->DeleteLocalProject(guid));
    ArmFault(R"({"method":"GET","pathPrefix":"/v1.0/service/rf/","count":100,"dropConnection":true})");
    EXPECT_FALSE(projects->DownLoadProject(guid));
    EXPECT_FALSE(registry->IsLocalProject(guid)) << "a failed download is not recorded";
    ASSERT_TRUE(projects->DeleteLocalProject(guid));
    EXPECT_FALSE(QDir(Folder(guid)).exists()) << "nothing half-written stays";
    ClearFaults();
    ASSERT_TRUE(projects->DownLoadProject(guid)) << projects->GetLastError().toStdString();
    EXPECT_EQ(projects->GetProjStatus(guid), 1);

    // Texts that are no GUID touch nothing outside the data folder.
    QDir(QString::fromStdString(home.path().string())).mkpath("victim");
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
    for (const Case& c : {Case{"console", true, "unchanged"}, Case{"viewer", false, "app may not upload"},
                          Case{"nobody", false, "app not found"}}) {
        QString msg = "unchanged";
        EXPECT_EQ(projects->CanAppIdUpload(c.appId, msg), c.allowed) << c.appId;
        EXPECT_EQ(msg, c.msg) << c.appId;
    }
    QString country;
    ASSERT_TRUE(projects->GetCountryList(country));
    EXPECT_EQ(country, "86");
    QJsonArray regions;
    ASSERT_TRUE(projects->GetChildRegions("86", regions));
    ASSERT_EQ(regions.size(), 1);
    EXPECT_EQ(regions.at(0).toObject().value("name").toString(), "Beijing");
    ASSERT_TRUE(projects->GetChildRegions("999", regions));
    EXPECT_TRUE(regions.isEmpty());
}

TEST_F(ProjectMgr, CreationWritesRegionAndAttributesByTypeAndOrganisation) {
    const QString guid = Created("新建");
    EXPECT_EQ(guid, guid.toLower());
    EXPECT_EQ(info.added.back(), guid.toStdWString());
    ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetParam(L"Pa_BelongsRegion"),
              LR"({"cityId":"","cityName":"Beijing","provinceId":"110000","provinceName":"Beijing","regionId":"","regionName":""})");
    EXPECT_EQ(project->GetParam(L"Pa_ExtendedAttr"), LR"({"deptId":"d1","deptName":"HQ"})");
    EXPECT_EQ(project->GetParam(L"basemap"), L"earth");
    EXPECT_EQ(project->GetCode(), L"IOT-7");
    SProjectInfoData read;
    ASSERT_TRUE(projects->GetBelongsRegion(project, read));
    EXPECT_EQ(read.provinceId, "110000");
    EXPECT_TRUE(read.cityId.isEmpty());

    const QString bim = Created("模型", "BIM");
    ZKSmartDB::IZKDBProj* bimProject = projects->GetProj(bim);
    EXPECT_TRUE(bimProject->GetParam(L"Pa_BelongsRegion").empty());
    EXPECT_FALSE(projects->GetBelongsRegion(bimProject, read));

    // Without an organisation nothing is written, and the application's pair is read.
    info.org = {};
    projects->Init();
    projects->SetExtendedAttr(bimProject, {{"deptId", "x"}});
    EXPECT_TRUE(bimProject->GetParam(L"Pa_ExtendedAttr").empty());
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
    EXPECT_NE(ZKSmartDB::GetIDBDirector()->GetProjMgr()->OpenProj(Id(guid), std::wstring()), nullptr);
    EXPECT_FALSE(projects->GetCompCodeMap("5d0e8c1a-0000-4000-8000-000000000001", codes));
}

}  // namespace
