#include <QCoreApplication>
#include <QVariant>

#include "core/db/director/CZKDBDirector.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/engine/project/tests/ProjectFixture.h"
#include "testing/db/CloudClientFixture.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/SharedEngine.h"

using namespace ProjectTest;

using ProjectDownload = ProjectFixture;

// A project saved to the service from one folder is found in the service's
// list and opened from it into another.
TEST_F(ProjectDownload, OpensTheProjectsOfTheServicesListAfterTheLogin) {
    LocalCloud::testing::ServerProcess server(LocalCloud::testing::TestSeed());
    ASSERT_TRUE(server.Started()) << server.Error();
    const std::wstring url = ZKSmartDB::testing::Wide(server.Url());
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(url));
    dbMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    dbMgr->SetUpdateOnOpen(false);
    dbMgr->SetContext(SharedEngine().Get());
    qApp->setProperty("token", QString::fromLatin1(ZKSmartDB::testing::CloudClientTest::demoToken));
    qApp->setProperty("cookies", QString());
    ASSERT_TRUE(Mgr().LoginByToken(ZKSmartDB::testing::CloudClientTest::demoToken, QString()));
    ASSERT_TRUE(AddDbProject(1, L"CIM", {"Type_A"}));
    ASSERT_TRUE(dbMgr->SaveChange()) << ZKSmartDB::testing::Narrow(dbMgr->GetLastError());
    ASSERT_TRUE(dbMgr->UploadProj(ZKSmartDB::testing::TestGuid(1), temp.wide(), true, nullptr))
        << ZKSmartDB::testing::Narrow(dbMgr->GetLastError());

    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(url));
    dbMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    dbMgr->SetUpdateOnOpen(false);
    TempDir elsewhere("project-download");
    const QString root = QString::fromStdWString(elsewhere.wide());
    EXPECT_FALSE(Mgr().DownloadProject({}, root, false, false)) << "nothing given, no login";
    EXPECT_TRUE(Mgr().DownloadProject({}, root, true, false));
    ASSERT_TRUE(Record(1));
    EXPECT_EQ(Record(1)->GetName(), "project 1");
    QStringList main;
    Mgr().GetMainProjects(main);
    EXPECT_EQ(main, QStringList{Text(1)});
    qApp->setProperty("token", QVariant());
}
