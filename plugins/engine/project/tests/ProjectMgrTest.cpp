/*
 * Checks the project manager's bookkeeping: which projects have records, which of them count as
 * main projects, and what closing, clearing and failed calls leave behind. Most tests put projects
 * straight into the database, open them through the manager and compare its lists, records and
 * last error. A record and the database's open project have separate lifetimes, and several tests
 * end one while the other remains.
 */
#include <QVector>

#include "core/db/director/CZKDBDirector.h"
#include "plugins/engine/api/ICompVisibleMgr.h"
#include "plugins/engine/project/tests/ProjectFixture.h"

using namespace ProjectTest;

using ProjectMgr = ProjectFixture;

TEST_F(ProjectMgr, OpenedProjectsAreRecordedAndTheMainOnesByTypeAndMode) {
    ASSERT_TRUE(AddDbProject(1, L"CIM"));
    ASSERT_TRUE(AddDbProject(2, L"BIM"));
    ASSERT_TRUE(AddDbProject(3, L"BIM"));
    ASSERT_TRUE(AddDbProject(4, L"MODEL"));
    Mgr().OpenProjects({Text(1), Text(2), Text(4), Text(99)}, Root(), false);
    // The mode counts per call: project 2 was opened without it and stays out of the main
    // projects, while project 3, of the same type, gets in.
    Mgr().OpenProjects({Text(3)}, Root(), true);
    QStringList guids, main;
    Mgr().GetProjectGuids(guids);
    // Project 4 was opened before project 3, yet comes after it, because the records lie in a map
    // sorted by GUID text.
    EXPECT_EQ(guids, (QStringList{Text(1), Text(2), Text(3), Text(4)})) << "the unknown project has no record";
    Mgr().GetMainProjects(main);
    EXPECT_EQ(main, (QStringList{Text(1), Text(3)})) << "a BIM project is a main project only in the BIM mode";
    EXPECT_EQ(Record(2)->GetType(), "BIM");
    EXPECT_EQ(Record(1)->GetName(), "project 1");
    EXPECT_TRUE(Mgr().GetProjectMap().isEmpty());
    QList<QSharedPointer<IServerProjectModel>> all;
    Mgr().GetAllProjects(all);
    EXPECT_EQ(all.size(), 4);
}

TEST_F(ProjectMgr, CreatedCimProjectIsAMainProjectAndCreatingItTwiceLeavesNothing) {
    QORA::UNIGINE::SProjectCreateInfo info;
    info.name = L"city";
    info.type = L"CIM";
    info.rootDir = temp.wide();
    ASSERT_TRUE(Mgr().CreateProject(info, Text(5)));
    QStringList main;
    Mgr().GetMainProjects(main);
    EXPECT_EQ(main, QStringList{Text(5)});
    EXPECT_EQ(Record(5)->GetName(), "city");
    // The first project is still open, so the database refuses the GUID, and the manager passes on
    // that reason behind its own prefix.
    EXPECT_FALSE(Mgr().CreateProject(info, Text(5)));
    EXPECT_EQ(Mgr().LastError(),
              "the model database refused: the project " + Text(5) + " is open already");
}

TEST_F(ProjectMgr, DownloadDoesNothingOnceAMainProjectIsOpen) {
    ASSERT_TRUE(AddDbProject(1, L"CIM"));
    ASSERT_TRUE(AddDbProject(2, L"CIM"));
    Mgr().OpenProjects({Text(1)}, Root(), false);
    // An open main project makes the call succeed without opening anything, but the BIM mode
    // passed with it is still taken over, as the last check shows.
    EXPECT_TRUE(Mgr().DownloadProject({Text(2)}, Root(), false, true));
    EXPECT_FALSE(Record(2)) << "nothing opened";
    EXPECT_TRUE(Mgr().GetBimMode());
}

TEST_F(ProjectMgr, AClosedMainProjectLeavesTheMainProjectsSoTheNextOneDownloads) {
    ASSERT_TRUE(AddDbProject(1, L"CIM", {"Type_A"}));
    ASSERT_TRUE(AddDbProject(2, L"CIM"));
    ASSERT_TRUE(AddDbProject(3, L"CIM"));
    Mgr().OpenProjects({Text(1)}, Root(), false);
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
    ASSERT_TRUE(LoadEnded(1));
    // Closing has two entry points, this one for a list of loaded projects and CloseProject
    // further down for a single one. Both must drop the main project entry, or the next download
    // would open nothing.
    EXPECT_TRUE(Mgr().CloseProjects({Text(1)}));
    QStringList main;
    Mgr().GetMainProjects(main);
    EXPECT_TRUE(main.isEmpty());
    // Without a login the GUIDs given are opened from the folder, here project 2, which then
    // becomes the main project that blocks further downloads.
    EXPECT_TRUE(Mgr().DownloadProject({Text(2)}, Root(), false, false));
    ASSERT_TRUE(Record(2));

    EXPECT_TRUE(Mgr().CloseProject(Text(2), false));
    Mgr().GetMainProjects(main);
    EXPECT_TRUE(main.isEmpty());
    EXPECT_TRUE(Mgr().DownloadProject({Text(3)}, Root(), false, false));
    EXPECT_TRUE(Record(3));
}

TEST_F(ProjectMgr, ClosingAndClearingTakeOnlyWhatIsThere) {
    ASSERT_TRUE(AddDbProject(1, L"CIM", {"Type_A"}));
    Mgr().OpenProjects({Text(1)}, Root(), false);
    // Two refusals are told apart: project 1 has a record but no loaded components, while project
    // 2 exists in the database without a record.
    EXPECT_FALSE(Mgr().ClearProject(Text(1)));
    EXPECT_EQ(Mgr().LastError(), "project " + Text(1) + " is not loaded");
    EXPECT_FALSE(Mgr().ClearProject(Text(2)));
    EXPECT_EQ(Mgr().LastError(), "project " + Text(2) + " is not open");
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
    ASSERT_TRUE(LoadEnded(1));
    QVector<QString> loaded;
    Mgr().GetLoadedGuids(loaded);
    EXPECT_EQ(loaded, QVector<QString>{Text(1)});
    // Clearing takes the project off the loaded list but keeps its record, so it can still be
    // closed afterwards.
    EXPECT_TRUE(Mgr().ClearProject(Text(1)));
    Mgr().GetLoadedGuids(loaded);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(Record(1)) << "the record stays";

    EXPECT_TRUE(Mgr().CloseProject(Text(1), false));
    EXPECT_FALSE(Record(1));
    EXPECT_FALSE(Mgr().CloseProject(Text(1), false));
    EXPECT_EQ(Mgr().LastError(), "project " + Text(1) + " is not open");
    EXPECT_FALSE(Mgr().ImportZkgModel(Text(1), "model.zkg"));
    EXPECT_EQ(Mgr().LoadModel(Text(1), Text(3)), nullptr);
    EXPECT_EQ(Mgr().LastError(), "project " + Text(1) + " is not open");
    bool open = false;
    // Closing without removing the local copy drops the manager's record alone, so the project
    // must still be among the database's open ones.
    for (ZKSmartDB::IZKDBProj* project : dbMgr->GetProjAry()) open |= project->GetGuid().GetText() == Text(1).toStdWString();
    EXPECT_TRUE(open) << "the database keeps the project open";
}

// A BIM-mode component's removal, or a new database project manager, closes
// projects in the database beneath their records.
TEST_F(ProjectMgr, ARecordWhoseProjectTheDatabaseClosedAnswersEmptyUntilItIsOpenedAgain) {
    ASSERT_TRUE(AddDbProject(2, L"BIM"));
    Mgr().OpenProjects({Text(2)}, Root(), false);
    const QSharedPointer<IServerProjectModel> record = Record(2);
    ASSERT_TRUE(record && record->GetProject());
    // Goes past the manager, so the record stays in place while its project disappears beneath it.
    ASSERT_TRUE(dbMgr->CloseProj(record->GetProject()->GetGuid()));

    EXPECT_EQ(record->GetProject(), nullptr);
    EXPECT_EQ(record->GetType(), "");
    EXPECT_EQ(record->GetName(), "");
    QList<ZKSmartDB::IZKDBProj*> bimProjects;
    record->GetBimProjects(bimProjects);
    EXPECT_TRUE(bimProjects.isEmpty());
    EXPECT_EQ(record->GetGuid(), Text(2)) << "the record still names its project";
    // Init fails even with no project behind the record, and even for the same GUID; opening
    // through the manager is what brings the project back.
    EXPECT_FALSE(record->Init(Text(2))) << "the record is bound to its project for good";

    Mgr().OpenProjects({Text(2)}, Root(), false);
    // Compares pointers: a holder of the old record sees the project again without fetching a new
    // one.
    ASSERT_EQ(Record(2), record) << "opened again under the same record";
    EXPECT_EQ(record->GetType(), "BIM");
    ASSERT_TRUE(record->GetProject());
    EXPECT_EQ(record->GetProject()->GetGuid().GetText(), Text(2).toStdWString());

    // A new database project manager closes every project.
    ASSERT_TRUE(ZKSmartDB::GetIDBDirector()->InitProjMgr(L""));
    EXPECT_EQ(record->GetProject(), nullptr);
    EXPECT_EQ(record->GetName(), "");
}

TEST_F(ProjectMgr, ObserversAddedTwiceHearOnceAndRemovedOnesNotAtAll) {
    ASSERT_TRUE(AddDbProject(1, L"CIM"));
    ASSERT_TRUE(AddDbProject(2, L"CIM"));
    RecordingProjectObserver second;
    // SetUp has already added this observer, so this is the second registration; a duplicate entry
    // would give two Loaded lines for one load.
    Mgr().AddProjectObserver(&observer);
    Mgr().AddProjectObserver(&second);
    ASSERT_TRUE(Mgr().LoadProjects({Text(1)}));
    ASSERT_TRUE(LoadEnded(1));
    EXPECT_EQ(observer.lines, QStringList{"Loaded(" + Text(1) + ")"});
    // The second observer is a local that is destroyed before TearDown, so it has to be removed
    // before the test ends. The wait for project 2 relies on the fixture's observer, which stays
    // registered.
    Mgr().RemoveProjectObserver(&second);
    ASSERT_TRUE(Mgr().LoadProjects({Text(2)}));
    ASSERT_TRUE(LoadEnded(2));
    EXPECT_EQ(second.lines, QStringList{"Loaded(" + Text(1) + ")"});
}

TEST_F(ProjectMgr, ServerProjectModelAnswersEmptyForWhatIsNotThere) {
    ASSERT_TRUE(AddDbProject(1, L"CIM", {"Type_A"}));
    Mgr().OpenProjects({Text(1)}, Root(), false);
    const QSharedPointer<IServerProjectModel> record = Record(1);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->Init(Text(1))) << "a project is held already";
    EXPECT_EQ(record->GetValue(L"unknown"), "");
    record->SetValue(L"key", "value");
    EXPECT_EQ(record->GetValue(L"key"), "value");
    // The values serve as a marker: the failed lookups below must leave the position as it was, so
    // X is still 1 afterwards. GUID 10001 is the component that AddDbProject made for project 1,
    // saved but not loaded, since opening a project loads no components.
    ZKIM::GeometryPrimitiveResource::CZKIMPosition centre(1, 2, 3);
    EXPECT_FALSE(record->GetI3sCenter(Text(10001), centre)) << "no components are loaded";
    EXPECT_FALSE(record->GetTileCenter(Text(10001), centre));
    EXPECT_FALSE(record->CenterI3sProvider(Text(10001)));
    EXPECT_EQ(centre.GetX(), 1.0);
    EXPECT_EQ(record->GetBimMgrFor(""), nullptr);
    // No project 77 was created, so there is nothing to open and the answer is null.
    EXPECT_EQ(record->LoadBimProject(Text(77)), nullptr);
    EXPECT_TRUE(record->SaveChange());
}
