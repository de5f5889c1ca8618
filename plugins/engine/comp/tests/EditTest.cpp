// Deletion with its cascades, recovery, batch setters, moves and selection.
#include <QColor>

#include "core/db/model/CZKDBModCluster.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/tests/CompFixture.h"
#include "testing/db/TestMod.h"
#include "testing/db/TestValues.h"

namespace CompTest {
namespace {

using ZKSmartDB::testing::TestGuid;
using ZKSmartDB::testing::Translation;

// 10 lists 11 and 12; 20 and 21 are BIM-mode components binding project 2;
// 30 is drawn by a cluster, 31 by a mesh; 40..44 plain; BIM project 2 holds 3000.
class EditTest : public CompFixture {
protected:
    // Everything has to be in place before the load at the end: children texts, bindings, scene
    // objects and the BIM project in the project's record. The load goes through that record,
    // which is how 3000 becomes reachable as well.
    void SetUp() override
    {
        CompFixture::SetUp();
        AddDbComp(project, 10, {}, {}, Text(11) + "," + Text(12));
        AddDbComp(project, 11);
        AddDbComp(project, 12);
        // Both components bind the same project, so a test can tell whether an unbinding is
        // reported per component or per project.
        for (int n : {20, 21}) {
            ZKSmartDB::IZKDBComp* bound = AddDbComp(project, n);
            bound->SetInnerType(L"Type_BimMode");
            bound->SetParam(L"PA_BindBimProj", Text(2).toStdWString());
        }
        cluster = new ZKSmartDB::CZKDBModCluster();
        dbMgr->AddMod(project, cluster);
        cluster->AddComp(AddDbComp(project, 30));
        mesh = new ZKSmartDB::testing::TestMod(L"MESH");
        dbMgr->AddMod(project, mesh);
        mesh->AddComp(AddDbComp(project, 31));
        for (int n = 40; n < 45; ++n) AddDbComp(project, n);
        ZKSmartDB::IZKDBProj* bim = AddProject(2, L"BIM");
        AddDbComp(bim, 3000);
        projectMgr->records.value(ProjGuid())->bimProjects.append(bim);
        mgr->LoadProjectComps(ProjGuid());
    }

    ZKSmartDB::CZKDBModCluster* cluster = nullptr;
    ZKSmartDB::testing::TestMod* mesh = nullptr;
};

// Deleting 10 also takes its children 11 and 12, yet the report repeats the list as passed: the
// children are not added and the unknown 99 is not dropped. An empty list reports nothing.
TEST_F(EditTest, DeleteRemovesChildrenFirstAndReportsTheCallersList)
{
    mgr->DeleteComps({Text(10), Text(99)}, true);
    for (int n : {10, 11, 12}) {
        EXPECT_EQ(Comp(n), nullptr) << n;
        EXPECT_TRUE(dbMgr->IsCompRemoved(TestGuid(n))) << n;
    }
    EXPECT_EQ(observer.Take(), QStringList{"Removed(" + ProjGuid() + "|" + Text(10) + "," + Text(99) + ")"});
    mgr->DeleteComps({}, true);
    EXPECT_TRUE(observer.Take().isEmpty());
}

// The false flag silences the removal report but not the unbinding one. Project 2 appears twice,
// once for each deleted component, as repeats are not merged.
TEST_F(EditTest, DeletingBimModeComponentsUnbindsEvenWithoutNotify)
{
    mgr->DeleteComps({Text(20), Text(21)}, false);
    EXPECT_EQ(observer.Take(), QStringList{"BimUnbound(" + ProjGuid() + "|" + Text(2) + "," + Text(2) + ")"});
}

TEST_F(EditTest, ClustersLoseTheComponentOtherSceneObjectsGo)
{
    // The GUIDs are read before the deletion, so the checks after it need not go through the mesh,
    // which is removed along with its component.
    const ZKSmartFormat::SZKFTGuid clusterGuid = cluster->GetGuid();
    const ZKSmartFormat::SZKFTGuid meshGuid = mesh->GetGuid();
    mgr->DeleteComps({Text(30), Text(31)}, false);
    ASSERT_EQ(dbMgr->GetMod(clusterGuid), cluster);
    EXPECT_EQ(cluster->GetCompGuidSet().count(TestGuid(30)), 0u);
    EXPECT_TRUE(dbMgr->IsModRemoved(meshGuid));
}

TEST_F(EditTest, AComponentOfABimProjectIsNotFoundOnceDeleted)
{
    ASSERT_NE(Comp(3000), nullptr);
    mgr->DeleteComps({Text(3000)}, true);
    EXPECT_EQ(Comp(3000), nullptr);
    // The report carries the GUID of the BIM project that holds the component, not that of the
    // main project it was loaded with.
    EXPECT_EQ(observer.Take(), QStringList{"Removed(" + Text(2) + "|" + Text(3000) + ")"});
}

TEST_F(EditTest, WithdrawThenRecoverBringsBackNewWrappers)
{
    // Kept only to compare addresses after the recovery. A wrapper pointer must be fetched anew
    // once its component was withdrawn.
    IComp* before = Comp(10);
    mgr->WithdrawComps({Text(10), Text(31)}, true);
    EXPECT_EQ(Comp(11), nullptr);
    // Naming 10 is enough to bring back 11 and 12. Component 44 was never withdrawn, but it exists
    // and so is listed in the report like the others.
    mgr->RecoverComps({Text(10), Text(31), Text(44)}, true);
    EXPECT_EQ(observer.Take(), (QStringList{"Withdrawn(" + ProjGuid() + "|" + Text(10) + "," + Text(31) + ")",
                                            "Recovered(" + ProjGuid() + "|" + Text(10) + "," + Text(31) + "," +
                                                Text(44) + ")"}));
    for (int n : {10, 11, 12, 31}) ASSERT_NE(Comp(n), nullptr) << n;
    EXPECT_NE(Comp(10), before);
    EXPECT_FALSE(dbMgr->IsModRemoved(mesh->GetGuid()));
    // The mesh returns with its link to component 31, not just as an empty scene object.
    EXPECT_EQ(mesh->GetCompGuidSet().count(TestGuid(31)), 1u);

    // A GUID that was never deleted is not recovered, nor registered.
    mgr->RecoverComps({Text(77)}, false);
    EXPECT_EQ(Comp(77), nullptr);
}

TEST_F(EditTest, PendingComponentsLeaveTheListOnlyThroughTheirDeletion)
{
    cluster->SetValue(L"Param_Name", L"");
    IComp* pending = mgr->CreatePendingFbxComp(ProjGuid(), QString::fromStdWString(cluster->GetGuid().GetText()),
                                               Translation(1, 0, 0));
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(observer.Take().isEmpty());
    const QString guid = pending->GetGuid();
    EXPECT_EQ(mgr->GetPendingCompGuids().last(), guid);
    EXPECT_FALSE(pending->IsPickable());
    EXPECT_EQ(pending->GetName(), QStringLiteral("FBX构件"));
    EXPECT_EQ(pending->GetType(), "pa_fbxType");
    // The ordinary deletion leaves the GUID in the pending list. Only the call for pending
    // components takes it out, and it does so even though the component is already deleted.
    mgr->DeleteComps({guid}, false);
    EXPECT_EQ(mgr->GetPendingCompGuids(), QStringList{guid});
    mgr->DeletePendingComps({guid});
    EXPECT_TRUE(mgr->GetPendingCompGuids().isEmpty());
}

// Unlike a deletion, a batch setter reports only the components it changed. Component 41 has the
// name already and 99 is unknown, so the first report lists 40 alone.
TEST_F(EditTest, BatchSettersChangeAndReportOnlyWhatDiffers)
{
    Comp(41)->SetName("same", false);
    mgr->SetCompsName("same", {Text(40), Text(41), Text(99)}, true);
    EXPECT_EQ(observer.Take(), QStringList{"Name(same|" + Text(40) + ")"});
    mgr->SetCompsName("same", {Text(40), Text(41)}, true);
    // Silent, but the value is written: the next call with the same type finds 40 unchanged and
    // reports only 42.
    mgr->SetCompsType("t", {Text(40)}, false);
    EXPECT_TRUE(observer.Take().isEmpty());
    mgr->SetCompsType("t", {Text(40), Text(42)}, true);
    mgr->SetCompsParam("k", "v", {Text(42), Text(43)}, true);
    EXPECT_EQ(observer.Take(), (QStringList{"Type(t|" + Text(42) + ")", "Param(k=v|" + Text(42) + "," + Text(43) + ")"}));
    EXPECT_EQ(Comp(43)->GetParam("k"), "v");
}

TEST_F(EditTest, ColourAndSelectionReachTheChildren)
{
    // The unknown 99 is passed over without stopping the batch, and the colour set on 10 reaches
    // its children.
    mgr->SetCompsColor(QColor(255, 0, 0), {Text(10), Text(99)});
    EXPECT_EQ(Comp(12)->GetColor(), QColor(255, 0, 0));
    mgr->ClearCompsColor({Text(10)});
    EXPECT_FALSE(Comp(11)->GetColor().isValid());

    mgr->SetCompsSelected({Text(10), Text(3000), Text(99)});
    for (int n : {10, 11, 12, 3000}) EXPECT_TRUE(Comp(n)->IsSelected()) << n;
    mgr->ClearCompsSelection();
    for (int n : {10, 11, 12, 3000}) EXPECT_FALSE(Comp(n)->IsSelected()) << n;
    EXPECT_TRUE(observer.Take().isEmpty());
}

// Clearing has to cover selections made on single components as well as batch ones. It must also
// cope with 41, deselected beforehand, and with 42, deleted while still selected.
TEST_F(EditTest, ClearingDeselectsWhatEachComponentSelected)
{
    Comp(40)->SetSelected(true);
    Comp(41)->SetSelected(true);
    Comp(41)->SetSelected(false);
    Comp(42)->SetSelected(true);
    mgr->DeleteComps({Text(42)}, false);
    mgr->SetCompsSelected({Text(10), Text(3000)});
    mgr->ClearCompsSelection();
    for (int n : {10, 11, 12, 40, 41, 3000}) EXPECT_FALSE(Comp(n)->IsSelected()) << n;
    // A second round shows that selections are still tracked after a clearing.
    Comp(43)->SetSelected(true);
    mgr->ClearCompsSelection();
    EXPECT_FALSE(Comp(43)->IsSelected());
}

// The move is added to the present transform: (1, 0, 0) moved by (0, 2, 0) gives (1, 2, 0). The
// BIM component 3000 does not move, yet both reports name it; the one marked 1 comes before the
// change and the one marked 0 after it.
TEST_F(EditTest, TransformMovesOwnComponentsAndAnnouncesBeforeAndAfter)
{
    Comp(40)->SetTransf(Translation(1, 0, 0), false);
    mgr->TransformComps({Text(40), Text(3000)}, Translation(0, 2, 0), true, true);
    EXPECT_EQ(Comp(40)->GetTransf(), Translation(1, 2, 0));
    EXPECT_EQ(Comp(3000)->GetTransf(), CZKIMTransf());
    const QString list = Text(40) + "," + Text(3000);
    EXPECT_EQ(observer.Take(), (QStringList{"Transf(1|" + list + ")", "Transf(0|" + list + ")"}));
}

TEST_F(EditTest, SetTransfStopsAtTheFirstUnknownKey)
{
    // Keys in ascending order: 40, 41 (unknown once deleted), 42.
    mgr->DeleteComps({Text(41)}, false);
    const QMap<QString, CZKIMTransf> transfs{
        {Text(40), Translation(4, 0, 0)}, {Text(41), Translation(5, 0, 0)}, {Text(42), Translation(6, 0, 0)}};
    // Component 40 is moved, the missing 41 ends the run, and 42 keeps its default transform
    // although it exists.
    mgr->SetCompsTransf(transfs, false, true);
    EXPECT_EQ(Comp(40)->GetTransf(), Translation(4, 0, 0));
    EXPECT_EQ(Comp(42)->GetTransf(), CZKIMTransf());
    EXPECT_TRUE(observer.Take().isEmpty());
    // Announces the whole key list without looking the components up, so the deleted 41 is named
    // too.
    mgr->ApplyCompsTransf(transfs, true);
    EXPECT_EQ(observer.Take(), QStringList{"TransfApplied(|" + QStringList(transfs.keys()).join(",") + ")"});
}

}  // namespace
}  // namespace CompTest
