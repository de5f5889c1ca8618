/*
 * Gives each project test a new model database bound to the shared engine, with the component
 * manager and the project manager registered in the framework. The helpers address projects by
 * small integers, from which the GUID, the name and the component GUIDs follow. Loads end
 * asynchronously, so a test starts one through the manager and then waits on the lines the
 * observer collects.
 */
#include "plugins/engine/project/tests/ProjectFixture.h"

#include "core/db/base/IZKDBComp.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "testing/db/TestValues.h"
#include "testing/engine/context/SharedEngine.h"
#include "testing/qt/QtTestApp.h"

namespace ProjectTest {

void ProjectFixture::SetUp() {
    qtTestApp();
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
    dbMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    dbMgr->SetUpdateOnOpen(false);
    dbMgr->SetContext(SharedEngine().Get());
    QORA::GetFramework()->RegisterMgrObject(new QORA::UNIGINE::CNWCompMgr);
    m_mgr = new QORA::UNIGINE::CUnigineProjectMgr;
    QORA::GetFramework()->RegisterMgrObject(m_mgr);
    m_mgr->AddProjectObserver(&observer);
}

void ProjectFixture::TearDown() {
    // The managers leave before the database is replaced, because unregistering the project
    // manager stops running loads that still work on the database's projects.
    QORA::GetFramework()->UnRegisterMgrObject(QString::fromLatin1(QORA::UNIGINE::kProjectMgrName));
    QORA::GetFramework()->UnRegisterMgrObject(QString::fromLatin1(QORA::UNIGINE::kCompMgrName));
    ZKSmartDB::GetIDBDirector()->InitProjMgr(L"");
    SharedEngine().Frame();
}

ZKSmartDB::IZKDBProj* ProjectFixture::AddDbProject(int n, const wchar_t* type, const QStringList& compTypes) {
    ZKSmartDB::IZKDBProj* project =
        dbMgr->CreateProj(ZKSmartDB::testing::TestGuid(n), L"project " + std::to_wstring(n), type,
                          ZKIM::GeometryPrimitiveResource::CZKIMPosition(121.5, 31.2, 0), temp.wide());
    if (!project) return nullptr;
    for (int i = 0; i < compTypes.size(); ++i) {
        // Project 1 gets components 10001, 10002 and so on, project 2 starts at 20001. An empty
        // type still creates the component but sets no type on it.
        ZKSmartDB::IZKDBComp* comp = dbMgr->CreateCompByGuid(ZKSmartDB::testing::TestGuid(n * 10000 + i + 1), project);
        if (comp && !compTypes[i].isEmpty()) comp->SetType(compTypes[i].toStdWString());
    }
    dbMgr->SaveChange();
    return project;
}

QString ProjectFixture::Text(int n) {
    return QString::fromStdWString(ZKSmartDB::testing::TestGuid(n).GetText());
}

QSharedPointer<IServerProjectModel> ProjectFixture::Record(int n) {
    QSharedPointer<IServerProjectModel> record;
    m_mgr->GetProjectRecord(record, Text(n), false);
    return record;
}

bool ProjectFixture::LoadEnded(int n) {
    // Lines stay in the observer, so a second wait for the same project returns at once unless the
    // list was cleared.
    return waitUntil([&] { return observer.lines.contains("Loaded(" + Text(n) + ")"); }, 30000);
}

}  // namespace ProjectTest
