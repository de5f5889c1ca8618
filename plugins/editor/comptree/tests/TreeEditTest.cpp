// Type changes, deletion helpers and the tree editor's bookkeeping.
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompTreeEditor.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TreeEditHelpers.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/db/TestValues.h"

namespace CompTreeTest {
namespace {

using namespace Terrix;

// Questions are compared as "title: text". This one appears when a folder becomes a group and one
// of its members has a sub-project; the next one appears when the component losing its group type
// has a sub-project itself.
const QString kGroupSubQuestion = "删除子工程: 该组合的子构件有子工程，是否删除子工程？";
const QString kOwnSubQuestion = "删除子工程: 该组合有子工程，是否删除子工程？";

using TypeChange = CompTreeFixture;

// Giving type "组合" makes the folder a group: it stores its own GUID as group id and so do its
// members. The yes answer also hands member 0.2's sub-project to deferSubProjectClose and empties
// the member's link to it.
TEST_F(TypeChange, GivingAFolderATypeGroupsItsMembers) {
    QStringList deferred;
    EditorLinks().deferSubProjectClose = [&](const QString& guid) { deferred << guid; };
    Comp(MemberNo(0, 2))->SetSubProjGuid(Text(70), false);
    answer = true;
    ApplyCompType(Text(FolderNo(0)), "组合");
    EXPECT_EQ(Comp(FolderNo(0))->GetGroupId(), Text(FolderNo(0)));
    EXPECT_EQ(Comp(MemberNo(0, 9))->GetGroupId(), Text(FolderNo(0)));
    EXPECT_EQ(questions, QStringList{kGroupSubQuestion});
    EXPECT_EQ(deferred, QStringList{Text(70)});
    EXPECT_EQ(Comp(MemberNo(0, 2))->GetSubProjGuid(), "");

    // Back to no type: the members leave; asked only because the group itself opens a sub-project.
    questions.clear();
    // No question is due here, because the first change already cleared member 0.2's sub-project
    // link and the folder has none of its own yet.
    ApplyCompType(Text(FolderNo(0)), "");
    EXPECT_EQ(Comp(MemberNo(0, 9))->GetGroupId(), "");
    EXPECT_TRUE(questions.isEmpty());
    ApplyCompType(Text(FolderNo(0)), "组合");
    Comp(FolderNo(0))->SetSubProjGuid(Text(71), false);
    answer = false;
    questions.clear();
    // With the question declined, the folder must keep its link to sub-project 71.
    ApplyCompType(Text(FolderNo(0)), "");
    EXPECT_EQ(questions, QStringList{kOwnSubQuestion});
    EXPECT_EQ(Comp(FolderNo(0))->GetSubProjGuid(), Text(71));
}

// A folder that already belongs to another group takes the new type but does not regroup its
// members. Folder 1 and member 1.0 stay in folder 2's group, and member 1.1's sub-project raises
// no question since no member is touched.
TEST_F(TypeChange, MembersOfOtherGroupsAndPlainComponentsOnlyChangeType) {
    Comp(FolderNo(1))->SetGroupId(Text(FolderNo(2)), false);
    Comp(MemberNo(1, 0))->SetGroupId(Text(FolderNo(2)), false);
    Comp(MemberNo(1, 1))->SetSubProjGuid(Text(72), false);
    ApplyCompType(Text(FolderNo(1)), "组合");
    EXPECT_EQ(Comp(FolderNo(1))->GetType(), "组合");
    EXPECT_EQ(Comp(MemberNo(1, 0))->GetGroupId(), Text(FolderNo(2)));
    EXPECT_TRUE(questions.isEmpty());
    // A component without members takes its type and nothing more, so its group id stays empty.
    ApplyCompType(Text(MemberNo(3, 3)), "墙");
    EXPECT_EQ(Comp(MemberNo(3, 3))->GetType(), "墙");
    EXPECT_EQ(Comp(MemberNo(3, 3))->GetGroupId(), "");
}

// Runs a CCompTreeEditor of its own over a freshly built tree, so each bookkeeping step can be
// called and inspected alone instead of through a whole tree operation.
class Bookkeeping : public CompTreeFixture {
protected:
    void SetUp() override {
        CompTreeFixture::SetUp();
        BuildCompTree(&model, AllComps(), true);
        editor.setModel(&model);
        editor.setSelModel(&selection);
    }
    // The order of these three members matters: the selection model is constructed on the item
    // model, and destruction runs in reverse, so the editor and the selection go before the model
    // they point to.
    QStandardItemModel model;
    QItemSelectionModel selection{&model};
    CCompTreeEditor editor;
};

// captureSelection drops an item whose ancestor is selected too. Member 2.4 falls away under
// folder 2, which leaves folders 2 and 6, so a later step handles no component twice.
TEST_F(Bookkeeping, SelectionKeepsTopMostItemsAndMapsOtherTrees) {
    selection.select(model.item(2)->child(4)->index(), QItemSelectionModel::Select);
    selection.select(model.item(2)->index(), QItemSelectionModel::Select);
    selection.select(model.item(6)->index(), QItemSelectionModel::Select);
    editor.captureSelection();
    EXPECT_EQ(editor.items(), (QList<QStandardItem*>{model.item(2), model.item(6)}));

    // A selection in another tree's model lands in the second list and maps back by GUID.
    QStandardItemModel other;
    // These rows carry nothing but a GUID, and their positions differ from the main tree: row 0
    // here names member 7.1, which sits below row 7 there. Only a lookup by GUID can match them.
    other.appendRow(NewRecordItem({{ItemKey::kGuid, Text(MemberNo(7, 1))}}));
    other.appendRow(NewRecordItem({{ItemKey::kGuid, Text(FolderNo(9))}}));
    QItemSelectionModel otherSelection(&other);
    otherSelection.select(other.item(0)->index(), QItemSelectionModel::Select);
    editor.reset();
    editor.setSelModel(&otherSelection);
    editor.captureSelection();
    EXPECT_TRUE(editor.items().isEmpty());
    ASSERT_EQ(editor.otherItems().size(), 1);
    // The current item is set to another row than the selected one, which shows that the two map
    // separately: the selection to member 7.1, the current item to folder 9.
    editor.otherCurrentItem() = other.item(1);
    editor.mapOtherSelection();
    EXPECT_EQ(editor.items(), QList<QStandardItem*>{model.item(7)->child(1)});
    EXPECT_EQ(editor.currentItem(), model.item(9));
}

// Undo brings BIM-mode components back as the others, so they are in the record.
TEST_F(Bookkeeping, DeletionSortsItemsAndRecordsBimModeComponents) {
    // Folder 3 must still be at row 3 of the rebuilt tree, because its first member is picked by
    // position below; the added component therefore gets order 99 and not a low one.
    AddComp(80, "BIM 构件", NodeType::kBimMode)->SetParam(CompParam::kUiOrder, "99", false);
    QStandardItemModel fresh;
    BuildCompTree(&fresh, AllComps(), true);
    editor.setModel(&fresh);
    // The two project items name their targets differently: the BIM item points to its component
    // through kBimModeComp, while the model project item holds the model's GUID under kGuid.
    QStandardItem* bimItem = NewRecordItem({{ItemKey::kNodeType, NodeType::kBimProj}, {ItemKey::kBimModeComp, Text(80)}});
    QStandardItem* vxmItem = NewRecordItem({{ItemKey::kNodeType, NodeType::kVxmProj}, {ItemKey::kGuid, BimGuid()}});
    fresh.appendRow(bimItem);
    fresh.appendRow(vxmItem);
    editor.items() = {bimItem, vxmItem, fresh.item(3)->child(0)};
    // Each kind goes its own way: the BIM item contributes component 80 and the plain member its
    // own GUID to the pending set, while the model project's GUID is kept apart in
    // removedModelGuid.
    editor.classifyForDelete();
    EXPECT_EQ(editor.pendingDelete(), (QSet<QString>{Text(80), Text(MemberNo(3, 0))}));
    EXPECT_EQ(editor.removedModelGuid(), BimGuid());
    // These are the parents that lose a child: the invisible root for the two project items, held
    // once because this is a set, and folder 3 for its member.
    EXPECT_EQ(editor.orderAndMembers(), (QSet<QStandardItem*>{fresh.invisibleRootItem(), fresh.item(3)}));
    editor.pushDeleteRecord();
    ASSERT_EQ(deleted.size(), 1);
    // The record is one comma-separated string built from a set, whose order is not fixed, so it
    // is compared as a set. The model project's GUID is not part of it.
    const QStringList recorded = deleted.first().split(',');
    EXPECT_EQ(QSet<QString>(recorded.begin(), recorded.end()), (QSet<QString>{Text(80), Text(MemberNo(3, 0))}));
}

// Folder 4 is filtered out although the sub-project belongs to its member 4.4, since moving the
// folder would move the member as well. The model project item goes too, and a null entry passes
// through, so callers must be ready for one.
TEST_F(Bookkeeping, FiltersKeepMovableItems) {
    Comp(MemberNo(4, 4))->SetSubProjGuid(Text(73), false);
    QStandardItem* vxm = NewRecordItem({{ItemKey::kNodeType, NodeType::kVxmProj}});
    model.appendRow(vxm);
    QList<QStandardItem*> items{model.item(3), vxm, model.item(4), nullptr};
    bool hadSubProjects = false;
    RemoveUnmovable(items, hadSubProjects);
    EXPECT_EQ(items, (QList<QStandardItem*>{model.item(3), nullptr}));
    EXPECT_TRUE(hadSubProjects);
    QList<QStandardItem*> copied{model.item(1), vxm};
    RemoveProjectAndBimItems(copied);
    EXPECT_EQ(copied, QList<QStandardItem*>{model.item(1)});
    bool flag = false;
    // The chain is built from the drop place, member 5.2. Folder 5 lies on it and may not be
    // dropped there, as it would end up inside itself; folder 6 is not on it and may move.
    const QModelIndexList chain = AncestorChain(model.item(5)->child(2)->index());
    EXPECT_EQ(chain.size(), 2);
    EXPECT_TRUE(IsProtectedFromDrop(model.item(5), chain, flag));
    EXPECT_FALSE(IsProtectedFromDrop(model.item(6), chain, flag));
    EXPECT_FALSE(flag);
}

TEST_F(Bookkeeping, DeletingWithSubProjectsDefersThemAndDeletesTheFolderAlone) {
    QStringList deferred;
    EditorLinks().deferSubProjectClose = [&](const QString& guid) { deferred << guid; };
    Comp(FolderNo(5))->SetSubProjGuid(Text(74), false);
    Comp(MemberNo(5, 1))->SetSubProjGuid(Text(75), false);
    // Only the folder's GUID is passed, yet member 5.1's sub-project is deferred along with the
    // folder's own. The list is sorted before the comparison, so the order of the calls does not
    // matter.
    DeleteCompsWithSubProjects({Text(FolderNo(5))});
    deferred.sort();
    EXPECT_EQ(deferred, (QStringList{Text(74), Text(75)}));
    EXPECT_EQ(Comp(FolderNo(5)), nullptr);
}

TEST_F(Bookkeeping, DragAndSplitRecordsHoldThePlaces) {
    QList<SPlaceEntry> dragged;
    SGroupRecord split;
    // Whoever receives a memento through this link owns it. The record is copied out before the
    // delete, because the test reads it after the memento is gone.
    EditorLinks().pushMemento = [&](QORA::IMemento* memento) {
        if (auto* drag = dynamic_cast<CDragMemento*>(memento)) dragged = drag->record;
        if (auto* splitStep = dynamic_cast<CSplitMemento*>(memento)) split = splitStep->record;
        delete memento;
    };
    // An entry holds the parent's GUID, the item's GUID and its row. Member 2.5 gives folder 2 and
    // row 5; the top-level folder 7 gives an empty parent and row 7.
    editor.items() = {model.item(2)->child(5), model.item(7)};
    editor.pushDragRecord();
    ASSERT_EQ(dragged.size(), 2);
    EXPECT_EQ(dragged[0].parentGuid, Text(FolderNo(2)));
    EXPECT_EQ(dragged[0].guid, Text(MemberNo(2, 5)));
    EXPECT_EQ(dragged[0].row, 5);
    EXPECT_EQ(dragged[1].parentGuid, "");
    EXPECT_EQ(dragged[1].row, 7);

    // The split record is taken from the current item, not from items(), which still holds the
    // dragged ones. It keeps the group's own place plus one entry for each member.
    editor.currentItem() = model.item(4);
    editor.pushSplitRecord();
    EXPECT_EQ(split.groupGuid, Text(FolderNo(4)));
    EXPECT_EQ(split.row, 4);
    EXPECT_EQ(split.parentGuid, "");
    ASSERT_EQ(split.members.size(), kMembersPerFolder);
    EXPECT_EQ(split.members[3].parentGuid, Text(FolderNo(4)));
    EXPECT_EQ(split.members[3].guid, Text(MemberNo(4, 3)));
    EXPECT_EQ(split.members[3].row, 3);
}

TEST_F(Bookkeeping, DuplicatedItemsBindToTheirClones) {
    // The duplicated folder item, as the copy step made it, still names its source.
    QStandardItem* source = model.item(8);
    QStandardItem* duplicate = NewRecordItem({{ItemKey::kGuid, "dup"}, {ItemKey::kName, "复制"}});
    duplicate->appendRow(NewRecordItem({{ItemKey::kGuid, "dup-child"}, {ItemKey::kName, "复制子"}}));
    model.appendRow(duplicate);
    // copyMap leads from a duplicated item's provisional GUID to the component it was copied from;
    // copyItems needs an entry for the child as well as for the folder.
    editor.copyMap() = {{"dup", Text(FolderNo(8))}, {"dup-child", Text(MemberNo(8, 0))}};
    editor.items() = {source};
    editor.copyItems({duplicate});
    // The GUID is read back from the item after the copy, when it must name a stored component
    // other than folder 8.
    const QString copyGuid = GetItemMapValue(duplicate, ItemKey::kGuid);
    IComp* copy = comps->GetComp(copyGuid);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copyGuid, Text(FolderNo(8)));
    EXPECT_EQ(copy->GetName(), "复制");
    // The duplicate was appended after the existing folders at rows 0 to kFolders - 1, so its
    // order is kFolders.
    EXPECT_EQ(copy->GetParam(CompParam::kUiOrder), QString::number(kFolders));
    IComp* childCopy = comps->GetComp(GetItemMapValue(duplicate->child(0), ItemKey::kGuid));
    ASSERT_NE(childCopy, nullptr);
    // The cloned child must hang below the cloned folder; a link still naming folder 8 would put
    // it among the source's members.
    EXPECT_EQ(childCopy->GetDummyParent(), copyGuid);
    EXPECT_EQ(childCopy->GetName(), "复制子");
    EXPECT_EQ(copy->GetParam(CompParam::kChildren).split(',').size(), kMembersPerFolder);
}

// Deletes through the shared manager's deleteSelections, so that question, tree, store and undo
// record are checked together.
class TreeDeletion : public ShownTreeFixture {
protected:
    void SetUp() override {
        ShownTreeFixture::SetUp();
        EditorLinks().notice = [this](const QString& title, const QString& text) {
            notices << title + ": " + text;
        };
    }
    // Adds to the selection without clearing it, so a test that wants a fresh selection has to
    // call selection.clear() first.
    void Select(QStandardItem* item) { selection.select(item->index(), QItemSelectionModel::Select); }
    // Asks the database whether the component is marked removed, which is a separate check from
    // Comp(n) returning null.
    bool Removed(int n) { return dbMgr->IsCompRemoved(ZKSmartDB::testing::TestGuid(n)); }
    static QStringList Sorted(QStringList list) {
        list.sort();
        return list;
    }

    QStringList notices;
};

const QString kDeleteQuestion = "删除构件: 确定删除选择构件？";

TEST_F(TreeDeletion, AConfirmedDeletionTakesTheTopMostItemsOutOfTreeAndStoreAndUndoBringsThemBack) {
    Select(model.item(2));
    Select(model.item(2)->child(4));
    Select(model.item(6));
    answer = true;
    editorComps->deleteSelections();
    EXPECT_EQ(questions, QStringList{kDeleteQuestion});
    ASSERT_EQ(deleted.size(), 1) << "one undo record";
    // Only the two folders are recorded. Member 2.4 was selected as well but is covered by its
    // folder, and recovering the folder brings it back.
    EXPECT_EQ(Sorted(deleted[0].split(',')), Sorted({Text(FolderNo(2)), Text(FolderNo(6))}));
    EXPECT_EQ(model.rowCount(), kFolders - 2);
    EXPECT_FALSE(TreeLines(model).contains("0-folder 2"));
    EXPECT_FALSE(TreeLines(model).contains("1-part 2.4"));
    EXPECT_FALSE(selection.hasSelection());
    for (const int n : {FolderNo(2), MemberNo(2, 4), MemberNo(2, 9), FolderNo(6)}) {
        EXPECT_EQ(Comp(n), nullptr) << n;
        EXPECT_TRUE(Removed(n)) << n;
    }
    // The remaining top-level components take their new rows.
    EXPECT_EQ(Comp(FolderNo(7))->GetParam(CompParam::kUiOrder), "5");
    EXPECT_EQ(Comp(FolderNo(1))->GetParam(CompParam::kUiOrder), "1");

    // What the delete record's undo does: the components come back with their members.
    comps->RecoverComps(deleted[0].split(','), true);
    for (const int n : {FolderNo(2), MemberNo(2, 4), MemberNo(2, 9), FolderNo(6)}) {
        EXPECT_NE(Comp(n), nullptr) << n;
        EXPECT_FALSE(Removed(n)) << n;
    }
    EXPECT_EQ(Comp(MemberNo(2, 4))->GetDummyParent(), Text(FolderNo(2)));
}

// The question's box runs an event loop, which may deliver another click of the tree's buttons.
TEST_F(TreeDeletion, NoOtherTreeOperationStartsWhileTheQuestionIsOpen) {
    Select(model.item(2));
    int nested = 0;
    EditorLinks().question = [&](const QString& title, const QString& text) {
        questions << title + ": " + text;
        // Only the first question starts the nested operations. Otherwise a nested deletion that
        // did get through would ask again and recurse without end.
        if (nested++ == 0) {
            editorComps->deleteSelections();
            editorComps->groupSelections();
            editorComps->copySelections();
            editorComps->groupSplitSelections();
            editorComps->dragSelections(model.item(5)->index());
        }
        return true;
    };
    editorComps->deleteSelections();
    EXPECT_EQ(questions, QStringList{kDeleteQuestion}) << "asked once";
    EXPECT_EQ(deleted, QStringList{Text(FolderNo(2))});
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(model.rowCount(), kFolders - 1);
    EXPECT_EQ(Comp(FolderNo(2)), nullptr);
    EXPECT_NE(Comp(FolderNo(5)), nullptr);

    // Once it is answered, the tree takes operations again.
    Select(model.item(4));
    editorComps->deleteSelections();
    EXPECT_EQ(deleted.size(), 2);
}

TEST_F(TreeDeletion, ProjectItemsFollowTheModeAndTheConversionGuard) {
    AddComp(80, "BIM 构件", NodeType::kBimMode);
    QStandardItem* bimItem = NewRecordItem({{ItemKey::kNodeType, NodeType::kBimProj}, {ItemKey::kBimModeComp, Text(80)}});
    QStandardItem* vxmItem = NewRecordItem({{ItemKey::kNodeType, NodeType::kVxmProj}, {ItemKey::kGuid, BimGuid()}});
    model.appendRow(bimItem);
    model.appendRow(vxmItem);
    // The links below capture these switches by reference, so assigning to them later changes the
    // answers without installing the links again.
    bool bimModeOrMain = false, converting = false;
    EditorLinks().bimModeOrMainProject = [&] { return bimModeOrMain; };
    EditorLinks().conversionRunning = [&] { return converting; };
    EditorLinks().currentProjectGuids = [this] { return QStringList{BimGuid(), ProjGuid()}; };
    answer = true;

    // Outside the BIM mode and the main project a model project is left out, without a question.
    Select(vxmItem);
    editorComps->deleteSelections();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(model.rowCount(), kFolders + 2);
    EXPECT_TRUE(selection.isSelected(vxmItem->index())) << "a deletion that did not run keeps the selection";

    // A running conversion refuses BIM and model projects, but not other items.
    converting = bimModeOrMain = true;
    selection.clear();
    Select(bimItem);
    Select(model.item(3));
    // One BIM item is enough to refuse the whole deletion: folder 3, selected along with it, stays
    // too, and the notice comes in place of the question.
    editorComps->deleteSelections();
    EXPECT_EQ(notices, QStringList{"删除构件: 楼层加载中不允许删除bim工程"});
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_NE(Comp(80), nullptr);
    EXPECT_NE(Comp(FolderNo(3)), nullptr);
    selection.clear();
    Select(model.item(3));
    answer = false;
    editorComps->deleteSelections();
    EXPECT_EQ(questions, QStringList{kDeleteQuestion});
    EXPECT_NE(Comp(FolderNo(3)), nullptr) << "declined";
    EXPECT_TRUE(deleted.isEmpty());

    // Agreed, with no conversion: the BIM project item deletes its BIM-mode component, which the
    // undo record holds, and the model project leaves the project that holds it.
    converting = false;
    answer = true;
    selection.clear();
    Select(bimItem);
    Select(vxmItem);
    editorComps->deleteSelections();
    EXPECT_EQ(model.rowCount(), kFolders);
    EXPECT_EQ(Comp(80), nullptr);
    EXPECT_EQ(deleted, QStringList{Text(80)});
    // The entry reads "holding project/removed model": the model is taken out of the main project,
    // not out of its own entry in currentProjectGuids.
    EXPECT_EQ(projects->removedModels, QStringList{ProjGuid() + "/" + BimGuid()});
    projects->removedModels.clear();
}

}  // namespace
}  // namespace CompTreeTest

namespace CompTreeTest {
namespace {

// reloadView acts only when the component selection belongs to a different model than the
// component model. With nothing set, or with both on the same model, the count stays 0.
TEST(ViewReload, OnlyAnotherTreeModelOfTheViewReloads) {
    Terrix::CCompMgr manager;
    NWUTILITY::CTreeModel compModel, shownModel;
    int reloads = 0;
    QObject::connect(&compModel, &NWUTILITY::CTreeModel::reflushModel, [&] { ++reloads; });
    QObject::connect(&shownModel, &NWUTILITY::CTreeModel::reflushModel, [&] { ++reloads; });
    manager.reloadView();
    QItemSelectionModel sameSelection(&compModel);
    manager.setCompModel(&compModel);
    manager.setCompSelModel(&sameSelection);
    manager.reloadView();
    EXPECT_EQ(reloads, 0);
    QItemSelectionModel shownSelection(&shownModel);
    manager.setCompSelModel(&shownSelection);
    manager.reloadView();
    EXPECT_EQ(reloads, 1);
}

}  // namespace
}  // namespace CompTreeTest
