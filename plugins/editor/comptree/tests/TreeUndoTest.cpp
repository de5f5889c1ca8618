// Dragging, copying, grouping and splitting in the component tree, each one undo step
// through the business framework's undo manager and the kernel's undo and redo; the
// flatten and terrain-hole steps over real streaming providers.
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/IMementoMgr.h"
#include "plugins/biz/CEditorMementoMgr.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TileProviderRecords.h"
#include "plugins/editor/comptree/TreeEditHelpers.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/comptree/UndoReceivers.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/db/TestValues.h"

namespace CompTreeTest {
namespace {

using namespace Terrix;

BIZHUB::CEditorMementoMgr* RealUndoManager() {
    static BIZHUB::CEditorMementoMgr* undo = [] {
        auto* created = new BIZHUB::CEditorMementoMgr;
        QORA::GetFramework()->RegisterMgrObject(created);
        for (QORA::IReflectObject* factory : UndoReceiverFactories()) QORA::RegisterReflectObject(factory, 1, 0);
        return created;
    }();
    return undo;
}

class TreeUndo : public CompTreeFixture {
protected:
    void SetUp() override {
        CompTreeFixture::SetUp();
        undo = RealUndoManager();
        undo->SetEnable(true);
        undo->Clear();
        EditorLinks().pushMemento = [this](QORA::IMemento* memento) { undo->Push(memento); };
        EditorLinks().pushAdd = [this](const QStringList& guids) {
            std::list<std::wstring> wide;
            for (const QString& guid : guids) wide.push_back(guid.toStdWString());
            undo->PushAdd(wide);
        };
        EditorLinks().clearSceneSelection = [this] { ++selectionCleared; };
        EditorLinks().notice = [this](const QString& title, const QString& text) { questions << title + ": " + text; };
        BuildCompTree(&model, AllComps(), true);
        editorComps->setCompModel(&model);
        editorComps->setCompSelModel(&selection);
    }
    void TearDown() override {
        undo->Clear();
        undo->SetEnable(false);
        CompTreeFixture::TearDown();
    }

    void Select(const QList<QStandardItem*>& items) {
        for (QStandardItem* item : items) selection.select(item->index(), QItemSelectionModel::Select);
    }
    // The stored place of component n as the project's database holds it: "parent/order".
    QString Stored(int n) {
        ZKSmartDB::IZKDBComp* comp = dbMgr->GetComp(ZKSmartDB::testing::TestGuid(n));
        if (!comp) return "none";
        return QString::fromStdWString(comp->GetDummyParent()) + "/" +
               QString::fromStdWString(comp->GetParam(L"UiOrder"));
    }
    QStringList StoredPlaces(const QList<int>& numbers) {
        QStringList places;
        for (int n : numbers) places << Stored(n);
        return places;
    }
    static bool Undo() { return QORA::GetMementoMgr()->Undo(); }
    static bool Redo() { return QORA::GetMementoMgr()->Redo(); }

    BIZHUB::CEditorMementoMgr* undo = nullptr;
    QStandardItemModel model;
    QItemSelectionModel selection{&model};
    int selectionCleared = 0;
};

TEST_F(TreeUndo, DragsOntoFoldersAndBetweenRowsUndoAndRedo) {
    const QList<int> moved = {MemberNo(1, 3), MemberNo(2, 0), FolderNo(5)};
    const QStringList treeBefore = TreeLines(model);
    const QStringList storedBefore = StoredPlaces(moved);

    // Selected in another order than the tree's: they land after folder 7's members in breadth-first order.
    Select({model.item(2)->child(0), model.item(5), model.item(1)->child(3)});
    editorComps->dragSelections(model.item(7)->index());
    ASSERT_EQ(model.rowCount(), kFolders - 1);
    QStandardItem* folder7 = model.item(6);
    ASSERT_EQ(folder7->rowCount(), kMembersPerFolder + 3);
    EXPECT_EQ(GetItemMapValue(folder7->child(kMembersPerFolder), ItemKey::kGuid), Text(FolderNo(5)));
    EXPECT_EQ(GetItemMapValue(folder7->child(kMembersPerFolder + 1), ItemKey::kGuid), Text(MemberNo(1, 3)));
    EXPECT_EQ(GetItemMapValue(folder7->child(kMembersPerFolder + 2), ItemKey::kGuid), Text(MemberNo(2, 0)));
    const QString in7 = Text(FolderNo(7)) + "/";
    EXPECT_EQ(StoredPlaces(moved), (QStringList{in7 + "15", in7 + "16", in7 + "14"}));
    EXPECT_FALSE(selection.hasSelection());
    const QStringList treeAfter = TreeLines(model);
    const QStringList storedAfter = StoredPlaces(moved);

    // Undo, redo and undo again: the last undo leaves everything as before the drag.
    EXPECT_TRUE(Undo());
    EXPECT_EQ(TreeLines(model), treeBefore);
    EXPECT_EQ(StoredPlaces(moved), storedBefore);
    EXPECT_TRUE(Redo());
    EXPECT_EQ(TreeLines(model), treeAfter);
    EXPECT_EQ(StoredPlaces(moved), storedAfter);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(TreeLines(model), treeBefore);
    EXPECT_EQ(StoredPlaces(moved), storedBefore);

    // Dropped on a member (not a folder): right after it, in tree order.
    Select({model.item(9)->child(4), model.item(3)});
    editorComps->dragSelections(model.item(0)->child(1)->index());
    QStandardItem* folder0 = model.item(0);
    EXPECT_EQ(GetItemMapValue(folder0->child(2), ItemKey::kGuid), Text(FolderNo(3)));
    EXPECT_EQ(GetItemMapValue(folder0->child(3), ItemKey::kGuid), Text(MemberNo(9, 4)));
    EXPECT_EQ(Stored(MemberNo(0, 2)), Text(FolderNo(0)) + "/4");
    EXPECT_EQ(Stored(FolderNo(3)), Text(FolderNo(0)) + "/2");
    EXPECT_TRUE(Undo());
    EXPECT_EQ(TreeLines(model), treeBefore);
    EXPECT_EQ(Stored(FolderNo(3)), "/3");
}

TEST_F(TreeUndo, DropsThatWouldMoveAFolderIntoItselfOrSubProjectsStay) {
    const QStringList before = TreeLines(model);
    // Folder 4 onto its own member: nothing moves.
    Select({model.item(4)});
    editorComps->dragSelections(model.item(4)->child(2)->index());
    EXPECT_EQ(TreeLines(model), before);
    EXPECT_EQ(Stored(FolderNo(4)), "/4");
    EXPECT_TRUE(questions.isEmpty());
    // The drop pushed an empty record: its undo answers true and changes nothing.
    EXPECT_EQ(undo->GetUndoCount(), 1);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(TreeLines(model), before);

    // A member that opens a sub-project stays with the box; the other one moves.
    Comp(MemberNo(6, 1))->SetSubProjGuid(Text(71), false);
    Select({model.item(6)->child(1), model.item(6)->child(2)});
    editorComps->dragSelections(model.item(8)->index());
    EXPECT_EQ(questions, QStringList{"移动构件: 不允许移动拥有子工程的构件"});
    EXPECT_EQ(Stored(MemberNo(6, 1)), Text(FolderNo(6)) + "/1");
    EXPECT_EQ(Stored(MemberNo(6, 2)), Text(FolderNo(8)) + "/14");
}

TEST_F(TreeUndo, CopiesComeAfterTheirSourcesAndGoWithUndo) {
    Select({model.item(3)});
    SetItemMapValue(model.item(3)->child(0), ItemKey::kCloneDescendant, "2");
    editorComps->copySelections();
    ASSERT_EQ(model.rowCount(), kFolders + 1);
    QStandardItem* copy = model.item(4);
    EXPECT_EQ(GetItemMapValue(copy, ItemKey::kName), "folder 3(1)");
    ASSERT_EQ(copy->rowCount(), kMembersPerFolder);
    EXPECT_EQ(GetItemMapValue(copy->child(0), ItemKey::kName), "part 3.0(3)");
    EXPECT_EQ(GetItemMapValue(copy->child(1), ItemKey::kName), "part 3.1(1)");
    const QString copyGuid = GetItemMapValue(copy, ItemKey::kGuid);
    IComp* stored = comps->GetComp(copyGuid);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetParam(CompParam::kUiOrder), "4");
    EXPECT_EQ(stored->GetParam(CompParam::kChildren).split(',').size(), kMembersPerFolder);
    EXPECT_EQ(Comp(FolderNo(4))->GetParam(CompParam::kUiOrder), "5");
    EXPECT_TRUE(selection.hasSelection());

    // One add step: undo takes the copy and its members out of the store, redo brings them back.
    EXPECT_EQ(undo->GetUndoCount(), 1);
    const QString memberCopy = GetItemMapValue(copy->child(5), ItemKey::kGuid);
    EXPECT_TRUE(Undo());
    EXPECT_EQ(comps->GetComp(copyGuid), nullptr);
    EXPECT_EQ(comps->GetComp(memberCopy), nullptr);
    EXPECT_TRUE(Redo());
    EXPECT_NE(comps->GetComp(copyGuid), nullptr);
    EXPECT_NE(comps->GetComp(memberCopy), nullptr);

    // Only BIM items selected: nothing is copied.
    selection.clear();
    model.appendRow(NewRecordItem({{ItemKey::kGuid, BimGuid()}, {ItemKey::kNodeType, NodeType::kBimProj}}));
    Select({model.item(model.rowCount() - 1)});
    const int rows = model.rowCount();
    editorComps->copySelections();
    EXPECT_EQ(model.rowCount(), rows);
    EXPECT_EQ(undo->GetUndoCount(), 1);
}

TEST_F(TreeUndo, GroupingUndoesAndRedoesWithTheSameFolder) {
    const QList<int> members = {MemberNo(2, 5), FolderNo(6), MemberNo(9, 0)};
    const QStringList treeBefore = TreeLines(model);
    const QStringList storedBefore = StoredPlaces(members);
    // The first selected member opens a sub-project: it stays out and the name comes from the next.
    Comp(MemberNo(1, 1))->SetSubProjGuid(Text(72), false);
    Select({model.item(1)->child(1), model.item(9)->child(0), model.item(2)->child(5), model.item(6)});
    editorComps->groupSelections();
    EXPECT_EQ(questions, QStringList{"组合构件: 不允许组合拥有子工程的构件"});
    ASSERT_EQ(model.rowCount(), kFolders);
    QStandardItem* group = model.item(kFolders - 1);
    const QString groupGuid = GetItemMapValue(group, ItemKey::kGuid);
    IComp* folder = comps->GetComp(groupGuid);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetName(), "组合_part 9.0");
    EXPECT_EQ(GetItemMapValue(group, ItemKey::kName), "组合_part 9.0");
    ASSERT_EQ(group->rowCount(), 3);
    EXPECT_EQ(GetItemMapValue(group->child(0), ItemKey::kGuid), Text(FolderNo(6)));
    EXPECT_EQ(StoredPlaces(members), (QStringList{groupGuid + "/1", groupGuid + "/0", groupGuid + "/2"}));
    EXPECT_EQ(Comp(MemberNo(2, 6))->GetParam(CompParam::kUiOrder), "5");
    EXPECT_EQ(Stored(MemberNo(1, 1)), Text(FolderNo(1)) + "/1");
    EXPECT_EQ(undo->GetUndoCount(), 1);
    const QStringList treeAfter = TreeLines(model);

    // The new folder has no type, so it is no group yet and does not split.
    Select({group});
    editorComps->groupSplitSelections();
    EXPECT_EQ(TreeLines(model), treeAfter);
    EXPECT_EQ(undo->GetUndoCount(), 1);
    selection.clear();
    const QStringList storedAfter = StoredPlaces(members);

    // Undo: the members go home and the folder leaves the store; redo brings the same folder back.
    EXPECT_FALSE(Undo());
    EXPECT_EQ(TreeLines(model), treeBefore);
    EXPECT_EQ(StoredPlaces(members), storedBefore);
    EXPECT_EQ(comps->GetComp(groupGuid), nullptr);
    EXPECT_FALSE(Redo());
    EXPECT_EQ(TreeLines(model), treeAfter);
    EXPECT_EQ(StoredPlaces(members), storedAfter);
    ASSERT_NE(comps->GetComp(groupGuid), nullptr);
    EXPECT_EQ(comps->GetComp(groupGuid)->GetParam(CompParam::kChildren).split(',').size(), 3);
    EXPECT_FALSE(Undo());
    EXPECT_EQ(TreeLines(model), treeBefore);
    EXPECT_EQ(StoredPlaces(members), storedBefore);

    // Saved and opened anew, the project's stored rows give the tree as it was.
    EXPECT_FALSE(Redo());
    editorComps->setCompModel(nullptr);
    undo->Clear();
    Reopen();
    QStandardItemModel reopened;
    BuildCompTree(&reopened, AllComps(), true);
    EXPECT_EQ(TreeLines(reopened), treeAfter);
}

TEST_F(TreeUndo, ItemsFollowComponentsTakenOutAndBroughtBack) {
    // Folder 3 and member 5.2 taken out: their items go, folder 3's members with it.
    comps->WithdrawComps({Text(FolderNo(3)), Text(MemberNo(5, 2)), Text(77)}, true);
    editorComps->removeCompItems({Text(FolderNo(3)), Text(MemberNo(5, 2)), Text(77)});
    ASSERT_EQ(model.rowCount(), kFolders - 1);
    EXPECT_EQ(GetItemMapValue(model.item(3), ItemKey::kGuid), Text(FolderNo(4)));
    EXPECT_EQ(model.item(4)->rowCount(), kMembersPerFolder - 1);
    EXPECT_EQ(Stored(FolderNo(4)), "/3");
    EXPECT_EQ(Stored(MemberNo(5, 3)), Text(FolderNo(5)) + "/2");

    // Brought back: at their stored orders among the existing rows, the folder with its members.
    comps->RecoverComps({Text(FolderNo(3)), Text(MemberNo(5, 2))}, true);
    Comp(FolderNo(3))->SetParam(CompParam::kUiOrder, "1", false);
    editorComps->restoreCompItems({Text(FolderNo(3)), Text(MemberNo(5, 2))});
    ASSERT_EQ(model.rowCount(), kFolders);
    EXPECT_EQ(GetItemMapValue(model.item(1), ItemKey::kGuid), Text(FolderNo(3)));
    EXPECT_EQ(model.item(1)->rowCount(), kMembersPerFolder);
    EXPECT_EQ(GetItemMapValue(model.item(5)->child(2), ItemKey::kGuid), Text(MemberNo(5, 2)));
    EXPECT_EQ(Stored(FolderNo(3)), "/1");
    EXPECT_EQ(Stored(FolderNo(1)), "/2");

    // A GUID without an item, or without a component, changes nothing.
    const QStringList before = TreeLines(model);
    editorComps->removeCompItems({Text(77)});
    editorComps->restoreCompItems({Text(78)});
    EXPECT_EQ(TreeLines(model), before);
}

TEST_F(TreeUndo, SplittingAGroupUndoesIntoTheSameGroup) {
    // Folder 2 with members 3 to 13 moved out, so three remain, then made a group.
    QStandardItem* folder2 = model.item(2);
    while (folder2->rowCount() > 3) model.item(5)->appendRow(folder2->takeRow(3));
    WriteTreeOrder({folder2}, {model.item(5)}, {});
    ApplyCompType(Text(FolderNo(2)), "组合");
    ASSERT_EQ(Comp(MemberNo(2, 1))->GetGroupId(), Text(FolderNo(2)));
    const QStringList treeBefore = TreeLines(model);
    const QList<int> members = {MemberNo(2, 0), MemberNo(2, 1), MemberNo(2, 2)};
    const QStringList storedBefore = StoredPlaces(members);

    // A member alone, or a folder that is no group, does not split.
    Select({folder2->child(1)});
    editorComps->groupSplitSelections();
    selection.clear();
    Select({model.item(3)});
    editorComps->groupSplitSelections();
    EXPECT_EQ(TreeLines(model), treeBefore);
    EXPECT_EQ(undo->GetUndoCount(), 0);

    selection.clear();
    Select({folder2});
    editorComps->groupSplitSelections();
    ASSERT_EQ(model.rowCount(), kFolders + 2);
    for (int m = 0; m < 3; ++m) EXPECT_EQ(GetItemMapValue(model.item(2 + m), ItemKey::kGuid), Text(MemberNo(2, m)));
    EXPECT_EQ(Comp(FolderNo(2)), nullptr);
    // Written while the group still stood at row 2.
    EXPECT_EQ(StoredPlaces(members), (QStringList{"/3", "/4", "/5"}));
    EXPECT_EQ(Comp(MemberNo(2, 1))->GetGroupId(), "");
    EXPECT_EQ(undo->GetUndoCount(), 1);
    const QStringList treeAfter = TreeLines(model);

    EXPECT_FALSE(Undo());
    EXPECT_EQ(TreeLines(model), treeBefore);
    EXPECT_EQ(StoredPlaces(members), storedBefore);
    ASSERT_NE(Comp(FolderNo(2)), nullptr);
    EXPECT_EQ(Comp(MemberNo(2, 1))->GetGroupId(), Text(FolderNo(2)));
    EXPECT_FALSE(Redo());
    EXPECT_EQ(TreeLines(model), treeAfter);
    EXPECT_EQ(StoredPlaces(members), (QStringList{"/3", "/4", "/5"}));
    EXPECT_EQ(Comp(FolderNo(2)), nullptr);
}

TEST_F(TreeUndo, FlattenAndHoleStepsTakeComponentsOutAndPutThemBack) {
    auto* owner = static_cast<ZKSmartDB::ProjInternal*>(project);
    auto* tiles = new ZKSmartDB::CZKDBMod3DTileProvider(owner);
    dbMgr->AddMod(project, tiles);
    auto* terrain = new ZKSmartDB::CZKDBModTileProvider(owner);
    dbMgr->AddMod(project, terrain);
    ASSERT_NE(AddComp(90, "压平", "Type_FlattenComp"), nullptr);
    ASSERT_NE(AddComp(92, "地形洞", "Type_HoleComp"), nullptr);
    ZKSmartPyramid::SZKTLBorderInfo border;
    border.border = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    border.height = 4;
    // The provider takes borders that overlap its own footprint.
    tiles->SetBorderInfo(border);
    comps->ApplyTilesBorders(ProjGuid(), {{Text(90), border}}, true);
    ZKSmartPyramid::SZKTLHoleInfo hole;
    hole.border = border.border;
    hole.height = 2;
    ASSERT_TRUE(terrain->AddHole(ZKSmartDB::testing::TestGuid(92), hole, false));
    const auto bordersNow = [] {
        QMap<QString, ZKSmartPyramid::SZKTLBorderInfo> found;
        CollectFlattenBorders({Text(90)}, found);
        return found;
    };
    const auto holesNow = [] {
        TerrainHoles found;
        CollectTerrainHoles({Text(92)}, found);
        return found;
    };
    ASSERT_EQ(bordersNow().size(), 1);
    ASSERT_EQ(holesNow().size(), 1);

    // Adding a flatten component undone: selection cleared, flattening and component gone; redo restores both.
    PushMemento(new CAddQxsyCompMemento(bordersNow(), 1));
    EXPECT_FALSE(Undo());
    EXPECT_EQ(selectionCleared, 1);
    EXPECT_TRUE(bordersNow().isEmpty());
    EXPECT_EQ(Comp(90), nullptr);
    EXPECT_FALSE(Redo());
    ASSERT_EQ(bordersNow().size(), 1);
    EXPECT_EQ(bordersNow().first().height, 4);
    EXPECT_NE(Comp(90), nullptr);

    // Deleting a hole component undone: the hole and the component come back; redo takes them out again.
    const TerrainHoles holes = holesNow();
    comps->RemoveTerrainHoles(ProjGuid(), {Text(92)});
    comps->WithdrawComps({Text(92)}, true);
    PushMemento(new CDelTerHoleCompMemento(holes));
    EXPECT_FALSE(Undo());
    EXPECT_EQ(holesNow().size(), 1);
    EXPECT_NE(Comp(92), nullptr);
    EXPECT_FALSE(Redo());
    EXPECT_TRUE(holesNow().isEmpty());
    EXPECT_EQ(Comp(92), nullptr);
    EXPECT_EQ(selectionCleared, 2);

    // Without a current project the step does nothing but still moves between the stacks.
    EditorLinks().currentProjectGuid = nullptr;
    EXPECT_FALSE(Undo());
    EXPECT_EQ(Comp(92), nullptr);
    EXPECT_EQ(undo->GetRedoCount(), 1);
}

TEST_F(TreeUndo, ReceiversRefuseStepsOfOtherKinds) {
    CDragMemento drag({});
    CGroupMemento group({});
    CAddTerHoleCompMemento holes{TerrainHoles()};
    EXPECT_TRUE(CDragReceiver().Undo(&drag));
    EXPECT_FALSE(CDragReceiver().Redo(&group));
    EXPECT_FALSE(CSplitReceiver().Undo(&group));
    EXPECT_FALSE(CDelTerHoleCompReceiver().Undo(&holes));
    EXPECT_FALSE(CAddQxsyCompReceiver().Undo(&holes));
    const QStringList names = {drag.GetReceiverName(), group.GetReceiverName(), holes.GetReceiverName(),
                               CSplitMemento({}).GetReceiverName(), CAddQxsyCompMemento({}, 0).GetReceiverName(),
                               CDelQxsyCompMemento({}, 1).GetReceiverName(),
                               CDelTerHoleCompMemento(TerrainHoles()).GetReceiverName()};
    EXPECT_EQ(names, (QStringList{"DRAGRECEIVER", "GROUPRECEIVER", "ADDTERHOLERECEIVER", "SPLITGROUPRECEIVER",
                                  "ADDFLATTENRECEIVER", "DELFLATTENRECEIVER", "DELTERHOLERECEIVER"}));
}

}  // namespace
}  // namespace CompTreeTest
