#include <QCoreApplication>
#include <QVariant>

#include <memory>
#include <vector>

#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "framework/kernel/IFramework.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/project/tests/ProjectFixture.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/SharedEngine.h"

using namespace ProjectTest;

namespace {

// A local cloud service, logged in, for the database of each test.
class ProjectDownload : public ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        server = std::make_unique<LocalCloud::testing::ServerProcess>(LocalCloud::testing::TestSeed());
        ASSERT_TRUE(server->Started()) << server->Error();
        qApp->setProperty("token", QString::fromLatin1(ZKSmartDB::testing::CloudClientTest::demoToken));
        qApp->setProperty("cookies", QString());
        FreshDatabase(true);
    }
    void TearDown() override {
        qApp->setProperty("token", QVariant());
        ProjectFixture::TearDown();
    }
    // A database on the service that knows of no project, logged in or not.
    void FreshDatabase(bool login) {
        ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(ZKSmartDB::testing::Wide(server->Url())));
        dbMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
        dbMgr->SetUpdateOnOpen(false);
        dbMgr->SetContext(SharedEngine().Get());
        if (login) ASSERT_TRUE(Mgr().LoginByToken(ZKSmartDB::testing::CloudClientTest::demoToken, QString()));
    }
    bool Upload(int n) {
        return dbMgr->SaveChange() && dbMgr->UploadProj(ZKSmartDB::testing::TestGuid(n), temp.wide(), true, nullptr);
    }

    std::unique_ptr<LocalCloud::testing::ServerProcess> server;
};

QORA::UNIGINE::ICompMgr* Comps() {
    return dynamic_cast<QORA::UNIGINE::ICompMgr*>(
        QORA::GetFramework()->GetMgrObject(QString::fromLatin1(QORA::UNIGINE::kCompMgrName)));
}

}  // namespace

// A project saved to the service from one folder is found in the service's
// list and opened from it into another.
TEST_F(ProjectDownload, OpensTheProjectsOfTheServicesListAfterTheLogin) {
    ASSERT_TRUE(AddDbProject(1, L"CIM", {"Type_A"}));
    ASSERT_TRUE(Upload(1)) << ZKSmartDB::testing::Narrow(dbMgr->GetLastError());

    FreshDatabase(false);
    TempDir elsewhere("project-download");
    const QString root = QString::fromStdWString(elsewhere.wide());
    EXPECT_FALSE(Mgr().DownloadProject({}, root, false, false)) << "nothing given, no login";
    EXPECT_TRUE(Mgr().DownloadProject({}, root, true, false));
    ASSERT_TRUE(Record(1));
    EXPECT_EQ(Record(1)->GetName(), "project 1");
    QStringList main;
    Mgr().GetMainProjects(main);
    EXPECT_EQ(main, QStringList{Text(1)});
}

// Saved and uploaded from one folder, fetched into the engine's data folder,
// where it has no copy, and opened: the box's component comes back; its shape
// is made in code and never stored, so the project reads no assembly.
TEST_F(ProjectDownload, ABoxComponentComesBackFromTheServiceWithoutItsShape) {
    using namespace ZKIM::GeometryPrimitiveResource;
    QORA::UNIGINE::SProjectCreateInfo info;
    info.name = L"boxes";
    info.type = L"CIM";
    info.rootDir = temp.wide();
    ASSERT_TRUE(Mgr().CreateProject(info, Text(1)));
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
    ASSERT_TRUE(LoadEnded(1));
    QORA::UNIGINE::IComp* box = Comps()->CreateBoxComp(Text(1), CZKIMVector(2, 2, 2), CZKIMTransf(), true);
    ASSERT_TRUE(box) << Comps()->LastError().toStdString();
    const QString boxGuid = box->GetGuid();
    ASSERT_TRUE(Upload(1)) << ZKSmartDB::testing::Narrow(dbMgr->GetLastError());
    ASSERT_TRUE(Mgr().CloseProjects({Text(1)}));

    FreshDatabase(true);
    observer.lines.clear();
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)})) << ZKSmartDB::testing::Narrow(dbMgr->GetLastError());
    ASSERT_TRUE(LoadEnded(1));
    EXPECT_TRUE(Comps()->GetComp(boxGuid));
    std::vector<ZKSmartDB::CZKDBAss*> asses;
    dynamic_cast<ZKSmartDB::CZKDBProjMgr*>(dbMgr)->GetProjAssList(Record(1)->GetProject(), asses);
    EXPECT_TRUE(asses.empty());
    EXPECT_TRUE(Mgr().CloseProject(Text(1), true)) << "the fetched copy goes";
}
