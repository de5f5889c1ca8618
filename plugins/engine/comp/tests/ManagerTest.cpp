// The component manager's registries, loading and queries, on a project of a
// few hundred components and one BIM project bound to it.
#include <QSet>

#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompProjects.h"
#include "plugins/engine/comp/tests/CompFixture.h"
#include "testing/db/TestValues.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces the sanitizer through __has_feature. The check is nested because a compiler
// without that macro would fail to parse its use on the same line as the defined() test.
#define COMP_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro instead. Without either, COMP_TEST_ASAN stays undefined, which the
// preprocessor reads as 0, and the death test at the end is left out.
#define COMP_TEST_ASAN 1
#endif

namespace CompTest {
namespace {

// The counts and the number ranges below depend on each other. Heads are 10 apart, so at most 9
// members fit before the next head's number.
constexpr int kGroups = 30;
constexpr int kMembers = 9;
constexpr int kLoose = 30;
constexpr int kBimComps = 40;

int Head(int g) { return 1000 + g * 10; }
// Member(2, 3) is 1020 + 1 + 3 = 1024. The last one, Member(29, 8), is 1299 and stays below the
// ungrouped range that starts at 1400.
int Member(int g, int m) { return Head(g) + 1 + m; }
int Loose(int i) { return 1400 + i; }
int BimComp(int i) { return 3000 + i; }

// Project 1: 30 group heads of type "Type_Tile" each listing its 9 members
// (types "Type_Qxsy" and ""), 30 ungrouped folders; BIM project 2 with 40
// components bound to it by the folder 1400.
class ManagerTest : public CompFixture {
protected:
    // Everything is put into the database first and loaded at the end, since it is the load that
    // fills the manager's registries.
    void SetUp() override
    {
        CompFixture::SetUp();
        for (int g = 0; g < kGroups; ++g) {
            QStringList children;
            for (int m = 0; m < kMembers; ++m) children.append(Text(Member(g, m)));
            // A head passes its own GUID where its members pass the head's GUID; that is how the
            // two kinds differ in the data.
            AddDbComp(project, Head(g), "Type_Tile", Text(Head(g)), children.join(","));
            // Odd m gives "Type_Qxsy", so of 9 members 4 carry that type and 5 (m = 0, 2, 4, 6, 8)
            // have an empty one. The type counts in the tests below rest on this split.
            for (int m = 0; m < kMembers; ++m)
                AddDbComp(project, Member(g, m), m % 2 ? "Type_Qxsy" : "", Text(Head(g)));
        }
        for (int i = 0; i < kLoose; ++i) AddDbComp(project, Loose(i))->SetInnerType(L"Type_Folder");
        // The first folder is turned into the binder, which leaves kLoose - 1 components with the
        // inner type "Type_Folder".
        ZKSmartDB::IZKDBComp* binder = dbMgr->GetComp(ZKSmartDB::testing::TestGuid(Loose(0)));
        binder->SetInnerType(L"Type_BimMode");
        binder->SetParam(L"PA_BindBimProj", Text(2).toStdWString());
        bim = AddProject(2, L"BIM");
        // A fatal failure here makes gtest skip the test body, so no test runs with a null bim.
        ASSERT_NE(bim, nullptr);
        for (int i = 0; i < kBimComps; ++i) AddDbComp(bim, BimComp(i));
        // The BIM project has to be on the project's record before the load, because the load
        // takes the BIM components from there.
        projectMgr->records.value(ProjGuid())->bimProjects.append(bim);
        mgr->LoadProjectComps(ProjGuid());
    }

    ZKSmartDB::IZKDBProj* bim = nullptr;
};

TEST_F(ManagerTest, LoadFillsTheProjectAndBimRegistriesWithoutNotifying)
{
    QList<IComp*> all;
    mgr->GetAllComps(ProjGuid(), all, {});
    // 30 groups of 10 plus 30 loose components make 330. The BIM components are not among them.
    EXPECT_EQ(all.size(), kGroups * (kMembers + 1) + kLoose);
    QList<IComp*> bimComps;
    mgr->GetAllComps(Text(2), bimComps, {});
    EXPECT_EQ(bimComps.size(), kBimComps);
    QList<IComp*> children;
    mgr->GetChildComps(ProjGuid(), children);
    EXPECT_EQ(Guids(children), Guids(bimComps));
    // The BIM project's own GUID works as well as that of the project it belongs to. The same list
    // is passed on each time, so the empty result for 99 also shows that old contents are dropped.
    mgr->GetChildComps(Text(2), children);
    EXPECT_EQ(children.size(), kBimComps);
    mgr->GetChildComps(Text(99), children);
    EXPECT_TRUE(children.isEmpty());
    EXPECT_EQ(mgr->GetChildGuids(ProjGuid()), QStringList{Text(2)});
    EXPECT_TRUE(mgr->GetChildGuids(Text(99)).isEmpty());
    EXPECT_TRUE(observer.Take().isEmpty());

    // Registry order is ascending GUID text.
    QStringList sorted = Guids(all);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Guids(all), sorted);
}

TEST_F(ManagerTest, LoadingAgainListsTheBimProjectAndItsComponentsOnce)
{
    // This pointer is only compared by address later. It must not be dereferenced after the second
    // load, which puts another object in the registry.
    IComp* before = Comp(Head(0));
    mgr->LoadProjectComps(ProjGuid());
    EXPECT_EQ(mgr->GetChildGuids(ProjGuid()), QStringList{Text(2)});
    QList<IComp*> children;
    mgr->GetChildComps(ProjGuid(), children);
    EXPECT_EQ(children.size(), kBimComps);
    QStringList childGuids;
    mgr->GetChildCompGuids(ProjGuid(), childGuids);
    EXPECT_EQ(childGuids.size(), kBimComps);
    EXPECT_NE(Comp(Head(0)), before);
    mgr->ReloadProjectComps(ProjGuid());
    EXPECT_EQ(mgr->GetChildGuids(ProjGuid()), QStringList{Text(2)});
    // Loading a project nobody knows must leave the registries of the loaded one as they are.
    mgr->LoadProjectComps(Text(99));
    EXPECT_EQ(mgr->GetChildGuids(ProjGuid()), QStringList{Text(2)});
    EXPECT_TRUE(observer.Take().isEmpty());
}

TEST_F(ManagerTest, UnloadForgetsTheProjectAndItsBimProjects)
{
    // Unloading an unknown GUID comes first, to show that it takes nothing away from the project
    // that is loaded.
    mgr->UnloadProjectComps(Text(99));
    EXPECT_NE(Comp(BimComp(0)), nullptr);
    mgr->UnloadProjectComps(ProjGuid());
    EXPECT_EQ(Comp(Head(0)), nullptr);
    EXPECT_EQ(Comp(BimComp(0)), nullptr);
    EXPECT_TRUE(mgr->GetChildGuids(ProjGuid()).isEmpty());
    // The database components stay.
    EXPECT_NE(dbMgr->GetComp(ZKSmartDB::testing::TestGuid(Head(0))), nullptr);
}

// One root query: name labels a failure, guid is the project asked for, and an empty filter
// accepts every type.
struct RootCase {
    const char* name;
    QString guid;
    QString filter;
    int count;
};

// A root is a group's head or a component without a group. The 120 "Type_Qxsy" components exist,
// yet that filter finds none because they are all members.
TEST_F(ManagerTest, RootQueriesKeepHeadsAndUngroupedComponents)
{
    const RootCase cases[] = {
        {"all roots", ProjGuid(), "", kGroups + kLoose},
        {"tile roots", ProjGuid(), "Type_Tile", kGroups},
        {"members are no roots", ProjGuid(), "Type_Qxsy", 0},
        {"BIM project", Text(2), "", kBimComps},
        {"unknown", Text(99), "", 0},
    };
    for (const RootCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both output lists start with a leftover entry. If a query appended instead of replacing,
        // the cases that expect 0 would see 1.
        QList<IComp*> comps{nullptr};
        mgr->GetDescendantComps(c.guid, comps, c.filter);
        EXPECT_EQ(comps.size(), c.count);
        QStringList guids{"stale"};
        mgr->GetDescendantCompGuids(c.guid, guids, c.filter);
        EXPECT_EQ(guids, Guids(comps));
    }
    QList<IComp*> folders;
    mgr->GetDescendantCompsByInnerType(ProjGuid(), folders, "Type_Folder");
    EXPECT_EQ(folders.size(), kLoose - 1);
}

TEST_F(ManagerTest, TypeQueriesGroupAndDeduplicateInGuidOrder)
{
    QMap<QString, QList<IComp*>> byType;
    mgr->GetCompsByType(ProjGuid(), byType);
    // QMap keeps its keys sorted, so the empty type comes first.
    EXPECT_EQ(byType.keys(), (QStringList{"", "Type_Qxsy", "Type_Tile"}));
    EXPECT_EQ(byType.value("Type_Tile").size(), kGroups);
    // 30 groups with 5 untyped members each, plus 30 loose components, make 180. The loose ones
    // count here because their "Type_Folder" is an inner type, which is separate from the type.
    EXPECT_EQ(byType.value("").size(), kGroups * 5 + kLoose);
    // Despite its name this call returns type names. Each appears once, in the order it is first
    // met: head 1000 gives "Type_Tile", member 1001 has an empty type and is passed over, and 1002
    // gives "Type_Qxsy".
    EXPECT_EQ(mgr->CollectDescendantGuids(ProjGuid()), (QStringList{"Type_Tile", "Type_Qxsy"}));
    QStringList tiles;
    mgr->GetAllCompGuids(ProjGuid(), tiles, "Type_Tile");
    EXPECT_EQ(tiles.size(), kGroups);
}

TEST_F(ManagerTest, BimBindingsAndTheOwnerOfBimComponents)
{
    // The map starts with an entry to show that bindings are added to what the caller already has.
    QMap<QString, QString> bindings{{"kept", "x"}};
    mgr->GetBimBindings(ProjGuid(), bindings);
    EXPECT_EQ(bindings, (QMap<QString, QString>{{"kept", "x"}, {Text(Loose(0)), Text(2)}}));
    // The bound project's components come from the BIM projects of the bound
    // project as a loaded project: none until it is loaded with one.
    QStringList bound{"kept"};
    mgr->GetBoundBimCompGuids(ProjGuid(), bound);
    EXPECT_EQ(bound, QStringList{"kept"});
    ZKSmartDB::IZKDBProj* nested = AddProject(3, L"BIM");
    AddDbComp(nested, 3100);
    AddDbComp(nested, 3101);
    // Project 3 hangs on project 2's record, and loading 2 registers it. The lookup then goes from
    // project 1 through the binder 1400 to project 2, and on to project 3's components 3100 and
    // 3101.
    projectMgr->records.value(Text(2))->bimProjects.append(nested);
    mgr->LoadProjectComps(Text(2));
    mgr->GetBoundBimCompGuids(ProjGuid(), bound);
    EXPECT_EQ(bound, (QStringList{"kept", Text(3100), Text(3101)}));
    QList<std::shared_ptr<IComp>> shared;
    // Project 2 has BIM projects but no component that binds one, so nothing is found.
    mgr->GetBoundBimComps(Text(2), shared);
    EXPECT_TRUE(shared.isEmpty());
    // The owner is the loaded project that the BIM project belongs to. A component of the project
    // itself has no such owner and gives an empty text, just like an unknown GUID.
    EXPECT_EQ(mgr->GetOwnerProjGuid(Text(BimComp(3))), ProjGuid());
    EXPECT_EQ(mgr->GetOwnerProjGuid(Text(Head(3))), "");
    EXPECT_EQ(mgr->GetOwnerProjGuid(Text(99)), "");

    Comp(Head(1))->SetBimProjectIds({Text(2)});
    // A member gets the same ids as its head, yet both queries below report only the head.
    Comp(Member(1, 0))->SetBimProjectIds({Text(2)});
    QMap<QString, QStringList> ids;
    mgr->GetBimProjIdMap(ProjGuid(), ids);
    EXPECT_EQ(ids, (QMap<QString, QStringList>{{Text(Head(1)), {Text(2)}}}));
    mgr->GetCompsWithBimProjIds(ProjGuid(), shared);
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared[0]->GetGuid(), Text(Head(1)));
}

TEST_F(ManagerTest, ProjectLookupsGiveALoadedProjectsRecordAndNothingForOthers)
{
    namespace projects = QORA::UNIGINE::CompProjects;
    EXPECT_EQ(projects::ProjectMgr(), static_cast<QORA::UNIGINE::IUnigineProjectMgr*>(projectMgr));
    EXPECT_EQ(projects::DbProjMgr(), dbMgr);
    const projects::ProjectContext loaded = projects::ContextOf(ProjGuid());
    ASSERT_TRUE(loaded.record);
    EXPECT_EQ(loaded.dbProject, project);
    EXPECT_EQ(loaded.dbMgr, dbMgr);

    const projects::ProjectContext unknown = projects::ContextOf(Text(99));
    EXPECT_FALSE(unknown.record);
    EXPECT_EQ(unknown.dbProject, nullptr);
    EXPECT_EQ(unknown.dbMgr, nullptr);
    EXPECT_FALSE(projects::Record(Text(99), false));
    // A BIM project's record can be found by its own GUID too, once the project that holds it is
    // loaded.
    EXPECT_EQ(projects::Record(Text(2), false)->GetProject(), bim);
}

TEST_F(ManagerTest, GroupWalkStartsAtTheHeadAndFollowsRegisteredChildren)
{
    // Head 0 lists member 0, an empty part, member 1 and a GUID nobody has;
    // member 0 lists member 5 of its own.
    Comp(Head(0))->SetParam("PA_Children", Text(Member(0, 0)) + ",," + Text(Member(0, 1)) + "," + Text(99), false);
    // The walk goes depth first with each parent before its children: 1000, 1001, 1006, 1002.
    // Starting at 1002 still begins at its head, and members 1003 to 1005 are missed because the
    // rewritten lists no longer name them.
    Comp(Member(0, 0))->SetParam("PA_Children", Text(Member(0, 5)), false);
    QStringList visited;
    mgr->ForEachComp(Text(Member(0, 1)), [&](IComp* comp) { visited.append(comp->GetGuid()); });
    EXPECT_EQ(visited, (QStringList{Text(Head(0)), Text(Member(0, 0)), Text(Member(0, 5)), Text(Member(0, 1))}));

    visited.clear();
    // Loose(1) has no group, so it is visited alone and the child it lists is not followed.
    Comp(Loose(1))->SetParam("PA_Children", Text(Loose(2)), false);
    mgr->ForEachComp(Text(Loose(1)), [&](IComp* comp) { visited.append(comp->GetGuid()); });
    EXPECT_EQ(visited, QStringList{Text(Loose(1))});
    mgr->ForEachComp(Text(99), [&](IComp*) { ADD_FAILURE() << "called for an unknown GUID"; });

    // Only a component with associated GUIDs ends up in the subtree list. Member 5 is given one
    // here, so it is the single GUID added behind "kept", although the query starts from member 1.
    static_cast<QORA::UNIGINE::CNWComp*>(Comp(Member(0, 5)))->GetDbComp()->GetAssGuidSet().insert(
        ZKSmartDB::testing::TestGuid(5000));
    QStringList drawn{"kept"};
    mgr->GetSubtreeGuids(Text(Member(0, 1)), drawn);
    EXPECT_EQ(drawn, (QStringList{"kept", Text(Member(0, 5))}));
}

TEST_F(ManagerTest, SubtreeBoxAddsBordersAndBoundProjects)
{
    auto border = [](double x) {
        ZKSmartPyramid::SZKTLBorderInfo b;
        b.border = {CZKIMPosition(x, 0, 0), CZKIMPosition(x + 1, 0, 0), CZKIMPosition(x + 1, 1, 0)};
        b.bottom = 0;
        b.height = 2;
        return b;
    };
    // The head covers x from 0 to 1 and member 3 from 10 to 11, so the merged box runs from 0 to
    // 11. Its top is bottom 0 plus height 2.
    Comp(Head(2))->SetBorderInfo(border(0));
    Comp(Member(2, 3))->SetBorderInfo(border(10));
    // A BIM-mode member binding a project that is not loaded adds nothing.
    Comp(Member(2, 4))->SetInnerType("Type_BimMode");
    Comp(Member(2, 4))->SetParam("PA_BindBimProj", Text(98), false);
    // This border would stretch the box to 101 if it counted. For a BIM-mode component the bound
    // project stands in for its own border.
    Comp(Member(2, 4))->SetBorderInfo(border(100));
    CZKIMBoundingBox box;
    mgr->GetSubtreeBox(Text(Member(2, 0)), box);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_DOUBLE_EQ(box.LowPt().GetX(), 0);
    EXPECT_DOUBLE_EQ(box.HighPt().GetX(), 11);
    EXPECT_DOUBLE_EQ(box.HighPt().GetZ(), 2);

    // An unknown GUID must leave the caller's transform untouched, so it starts with a value that
    // is easily recognised.
    CZKIMTransf transf = ZKSmartDB::testing::Translation(9, 9, 9);
    mgr->GetCompTransf(Text(99), transf);
    EXPECT_EQ(transf, ZKSmartDB::testing::Translation(9, 9, 9));
    Comp(Loose(3))->SetTransf(ZKSmartDB::testing::Translation(1, 0, 0), false);
    mgr->GetCompTransf(Text(Loose(3)), transf);
    EXPECT_EQ(transf, ZKSmartDB::testing::Translation(1, 0, 0));
}

TEST_F(ManagerTest, LowerPrioritiesHearFirst)
{
    struct Ordered : ICompObserver {
        QStringList* order;
        QString name;
        void OnNameChanged(const QString&, const QStringList&) override { order->append(name); }
    };
    QStringList order;
    Ordered late{}, early{};
    late.order = early.order = &order;
    late.name = "late";
    early.name = "early";
    mgr->AddCompObserver(&late, 9);
    mgr->AddCompObserver(&early, 0);
    // Adding the same observer again neither calls it twice nor moves it. With priority 20 it
    // would be heard after "late", which has 9.
    mgr->AddCompObserver(&early, 20);
    mgr->SetCompsName("n", {Text(Head(0))}, true);
    EXPECT_EQ(order, (QStringList{"early", "late"}));
    // Both observers are locals whose addresses the manager holds, so they must be removed before
    // they go out of scope. One removal is enough for the observer that was added twice.
    mgr->RemoveCompObserver(&late);
    mgr->RemoveCompObserver(&early);
}

#if COMP_TEST_ASAN
using ManagerDeathTest = ManagerTest;

// A raw pointer lives as long as its registry entry; a use afterwards is a use
// of freed memory, which the address sanitizer stops.
TEST_F(ManagerDeathTest, APointerUsedAfterItsReleaseIsCaught)
{
    // One way to release a component. run receives the manager, the project's GUID and the
    // component's GUID, and uses whichever it needs.
    struct Release {
        const char* name;
        std::function<void(CNWCompMgr&, const QString&, const QString&)> run;
    };
    const Release releases[] = {
        {"unload", [](CNWCompMgr& m, const QString& p, const QString&) { m.UnloadProjectComps(p); }},
        {"reload", [](CNWCompMgr& m, const QString& p, const QString&) { m.ReloadProjectComps(p); }},
        {"delete", [](CNWCompMgr& m, const QString&, const QString& g) { m.DeleteComps({g}, false); }},
    };
    // EXPECT_DEATH runs its block in a child process. The release therefore never happens in this
    // process, and the next case finds Loose(5) still registered.
    for (const Release& release : releases) {
        SCOPED_TRACE(release.name);
        IComp* comp = Comp(Loose(5));
        ASSERT_NE(comp, nullptr);
        // The pointer is used once before the release, so that the death below can only come from
        // what the release did.
        EXPECT_EQ(comp->GetGuid(), Text(Loose(5)));
        EXPECT_DEATH(
            {
                release.run(*mgr, ProjGuid(), Text(Loose(5)));
                comp->GetName();
            },
            "heap-use-after-free");
    }
}
#endif

}  // namespace
}  // namespace CompTest
