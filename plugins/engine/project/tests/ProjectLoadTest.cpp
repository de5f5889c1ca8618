/*
 * Checks how the asynchronous component load behaves beside the user-interface thread and when
 * something cuts it short: an unload, a close or the shutdown of the manager. The tests fill a
 * project with many components so that a load lasts long enough to be interrupted, start it
 * through the project manager, and judge the outcome by the observer's lines, the records and the
 * thread controller's list of work. The last test follows a load into a second project bound
 * through a component parameter.
 */
#include <QCoreApplication>
#include <QTimer>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/ThreadController.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/project/tests/ProjectFixture.h"
#include "testing/db/TestValues.h"
#include "testing/qt/QtTestApp.h"

using namespace ProjectTest;

namespace {

QORA::UNIGINE::ICompMgr* CompMgr() {
    return dynamic_cast<QORA::UNIGINE::ICompMgr*>(
        QORA::GetFramework()->GetMgrObject(QString::fromLatin1(QORA::UNIGINE::kCompMgrName)));
}

// The types repeat in a cycle of seven: a count of 9 gives Type_0 to Type_6, then Type_0 and
// Type_1.
QStringList ManyTypes(int count) {
    QStringList types;
    for (int i = 0; i < count; ++i) types.append("Type_" + QString::number(i % 7));
    return types;
}

}  // namespace

using ProjectLoad = ProjectFixture;

TEST_F(ProjectLoad, ComponentsLoadOnAThreadWhileTheUiKeepsRunning) {
    ASSERT_TRUE(AddDbProject(1, L"CIM", ManyTypes(1500)));
    Mgr().OpenProjects({Text(1)}, Root(), false);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
    EXPECT_TRUE(Record(1)->IsLoading());
    // Both calls ask for a load while the first still runs. Had either started another, the
    // observer could hold a second Loaded line or the manager more than 1500 components.
    Mgr().LoadProjects({Text(1)});
    Record(1)->AsyncInitComponentInformation();
    ASSERT_TRUE(LoadEnded(1));
    EXPECT_GT(ticks, 0) << "the UI timer fired during the load";
    EXPECT_FALSE(Record(1)->IsLoading());
    EXPECT_EQ(observer.lines, QStringList{"Loaded(" + Text(1) + ")"}) << "a second load while one runs is no load";
    QList<QORA::UNIGINE::IComp*> comps;
    CompMgr()->GetAllComps(Text(1), comps, QString());
    EXPECT_EQ(comps.size(), 1500);
}

TEST_F(ProjectLoad, UnloadDuringTheLoadStillEndsItAndTellsTheObservers) {
    ASSERT_TRUE(AddDbProject(1, L"CIM", ManyTypes(800)));
    Mgr().OpenProjects({Text(1)}, Root(), false);
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
    // An unload keeps the completion: the observers still get their Loaded line, unlike a shutdown
    // of the manager, which drops it.
    Record(1)->Unload();
    ASSERT_TRUE(LoadEnded(1));
    EXPECT_FALSE(Record(1)->IsLoading());
}

// The engine and user-interface threads read the registries the load fills,
// and closing frees what it registers: closing waits for the load, which stops
// at its next batch.
TEST_F(ProjectLoad, ClosingALargeProjectMidLoadStopsTheLoadFirst) {
    constexpr int kComps = 4000;
    ASSERT_TRUE(AddDbProject(1, L"CIM", ManyTypes(kComps)));
    // AddDbProject leaves the project open in the database, so it is closed here and each round
    // opens it again from its saved folder.
    ASSERT_TRUE(dbMgr->CloseProj(ZKSmartDB::testing::TestGuid(1)));
    int stoppedEarly = 0;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Mgr().OpenProjects({Text(1)}, Root(), false);
        ASSERT_TRUE(Record(1));
        ZKSmartDB::IZKDBProj* project = Record(1)->GetProject();
        ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
        std::size_t registered = 0;
        ASSERT_TRUE(waitUntil(
            [&] {
                std::vector<ZKSmartDB::IZKDBComp*> comps;
                dbMgr->GetCompAry(project, comps, L"");
                // The answer is not used; the call reads the registries on this thread while the
                // load is filling them on its own.
                for (ZKSmartDB::IZKDBComp* comp : comps) dbMgr->IsCompRemoved(comp->GetGuid());
                registered = comps.size();
                return registered > 0;
            },
            30000));
        // The count is the one seen just before closing. With 1200 of 4000 registered, for
        // example, the close comes mid-load; with 4000 the round does not count.
        if (registered < std::size_t(kComps)) ++stoppedEarly;
        ASSERT_TRUE(Mgr().CloseProjects({Text(1)}));
        EXPECT_FALSE(Record(1));
        EXPECT_TRUE(dbMgr->GetProjAry().empty());
    }
    ASSERT_TRUE(waitUntil([] { return QORA::ThreadController::getInstance()->getAllWorkId().isEmpty(); }, 30000));
    // Timing decides how far a load gets, so one early stop in the twenty rounds is enough.
    EXPECT_GT(stoppedEarly, 0) << "some close came in the middle of a load";
}

TEST_F(ProjectLoad, ShuttingTheManagerDownMidLoadWaitsForTheLoad) {
    ASSERT_TRUE(AddDbProject(1, L"CIM", ManyTypes(1500)));
    Mgr().OpenProjects({Text(1)}, Root(), false);
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
    QORA::GetFramework()->UnRegisterMgrObject(QString::fromLatin1(QORA::UNIGINE::kProjectMgrName));
    // Runs events already queued for this thread, so that a completion left behind by the load
    // would show up in the observer's lines.
    QCoreApplication::processEvents();
    EXPECT_TRUE(QORA::ThreadController::getInstance()->getAllWorkId().isEmpty()) << "no load outlives the manager";
    EXPECT_TRUE(observer.lines.isEmpty()) << "the stopped load's completion does not run";
    // The database goes right after, as when the tab closes.
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
}

TEST_F(ProjectLoad, BoundBimProjectsAreOpenedAndTheirComponentsLoaded) {
    ZKSmartDB::IZKDBProj* project = AddDbProject(1, L"CIM", {"Type_A"});
    ASSERT_TRUE(project);
    ASSERT_TRUE(AddDbProject(2, L"BIM", {"Type_Wall", "Type_Door"}));
    ZKSmartDB::IZKDBComp* binding = dbMgr->CreateCompByGuid(ZKSmartDB::testing::TestGuid(500), project);
    ASSERT_TRUE(binding);
    binding->SetInnerType(L"Type_BimMode");
    // The binding is a component of project 1 whose parameter holds the GUID text of project 2.
    // Only project 1 is opened and loaded below; project 2 follows from this parameter.
    binding->SetParam(L"PA_BindBimProj", Text(2).toStdWString());
    dbMgr->SaveChange();
    Mgr().OpenProjects({Text(1)}, Root(), false);
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
    ASSERT_TRUE(LoadEnded(1));
    EXPECT_TRUE(Record(2)) << "the bound BIM project has a record";
    QList<QORA::UNIGINE::IComp*> comps;
    CompMgr()->GetAllComps(Text(2), comps, QString());
    EXPECT_EQ(comps.size(), 2);

    Record(1)->Unload();
    EXPECT_FALSE(Record(2)) << "unloading closes the bound project's record";
    // The list still holds the two components from before, so finding it empty also shows that the
    // call resets its output.
    CompMgr()->GetAllComps(Text(2), comps, QString());
    EXPECT_TRUE(comps.isEmpty());
}
