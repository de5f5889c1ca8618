// Adding items for new components and models, and copying components with their members.
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompItemInserter.h"
#include "plugins/editor/comptree/CCompTreeEditor.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"

namespace CompTreeTest {
namespace {

using namespace Terrix;

class Adding : public ShownTreeFixture {
protected:
    // Comparing GUIDs instead of component pointers keeps the checks valid after a reload has
    // replaced the wrappers.
    QString GuidAt(QStandardItem* parent, int row) { return GetItemMapValue(parent->child(row), ItemKey::kGuid); }
};

TEST_F(Adding, AddedComponentsFollowTheSelectedTopItem) {
    AddComp(60, "新一");
    AddComp(61, "地形")->SetType("Type_Tile", false);
    AddComp(62, "新二");
    // Reloading dropped the tree's components; the tree stays as built, by GUID.
    selection.select(model.item(3)->index(), QItemSelectionModel::Select);
    // With folder 3 selected, the new items take rows 4 and 5. The tile component gets no row, so
    // folder 4 moves to row 6, and the stored orders are rewritten to match the rows.
    editorComps->insertAddedComps({Text(60), Text(61), Text(62)});
    QStandardItem* root = model.invisibleRootItem();
    EXPECT_EQ(GuidAt(root, 4), Text(60));
    EXPECT_EQ(GuidAt(root, 5), Text(62));
    EXPECT_EQ(model.rowCount(), kFolders + 2);
    EXPECT_EQ(Comp(62)->GetParam(CompParam::kUiOrder), "5");
    EXPECT_EQ(Comp(FolderNo(4))->GetParam(CompParam::kUiOrder), "6");
    // The recorded addition names all three components, including the tile that got no row, in a
    // single call.
    EXPECT_EQ(added, QStringList{Text(60) + "," + Text(61) + "," + Text(62)});

    // A group member that is no head is no anchor: appended at the end.
    Comp(MemberNo(0, 0))->SetGroupId(Text(FolderNo(0)), false);
    // The selection from the first part is cleared because folder 3 would otherwise still be there
    // as an anchor.
    selection.clear();
    selection.select(model.item(0)->child(0)->index(), QItemSelectionModel::Select);
    AddComp(63, "新三");
    editorComps->insertAddedComps({Text(63)});
    EXPECT_EQ(GuidAt(root, root->rowCount() - 1), Text(63));
}

TEST_F(Adding, CopiesGoRightAfterTheirAnchorWithTheirMembers) {
    // Copying only creates the components; their items appear when insertCompsAfter() is called
    // with the returned GUIDs.
    const QStringList copies = editorComps->copyComps(Text(FolderNo(4)), 3);
    ASSERT_EQ(copies.size(), 3);
    editorComps->insertCompsAfter(Text(FolderNo(4)), copies);
    QStandardItem* root = model.invisibleRootItem();
    // The anchor is at row 4, so the copies take rows 5 to 7 in the order they were returned, and
    // folder 5 moves from row 5 to row 8.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GuidAt(root, 5 + i), copies[i]);
        EXPECT_EQ(root->child(5 + i)->rowCount(), kMembersPerFolder);
        EXPECT_EQ(GetItemMapValue(root->child(5 + i), ItemKey::kName), QString("folder 4_%1").arg(i));
    }
    EXPECT_EQ(GuidAt(root, 8), Text(FolderNo(5)));
    // The three copies are reported together in one call.
    EXPECT_EQ(added.size(), 1);
    // Nothing made, nothing written or recorded.
    editorComps->insertCompsAfter(Text(FolderNo(4)), {Text(999)});
    EXPECT_EQ(added.size(), 1);
}

TEST_F(Adding, OsmBuildingsGoIntoANewFolder) {
    AddComp(64, "楼一");
    AddComp(65, "楼二");
    editorComps->addOsmComps({Text(64), Text(65)});
    // The new folder is appended after the 20 generated ones, at row 20.
    QStandardItem* folder = model.item(kFolders);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(GetItemMapValue(folder, ItemKey::kName), "OSM构件");
    ASSERT_EQ(folder->rowCount(), 2);
    const QString folderGuid = GetItemMapValue(folder, ItemKey::kGuid);
    // Membership is stored twice, as the parent in each member and as the list in the folder, and
    // both have to agree.
    EXPECT_EQ(Comp(65)->GetDummyParent(), folderGuid);
    EXPECT_EQ(comps->GetComp(folderGuid)->GetParam(CompParam::kChildren), Text(64) + "," + Text(65));
    // Only the folder is reported as added, since its members come with it.
    EXPECT_EQ(added, QStringList{folderGuid});
}

TEST_F(Adding, ModelItemsStayTogetherAtTheTop) {
    QStandardItem* root = model.invisibleRootItem();
    editorComps->addModelItem(BimGuid());
    EXPECT_EQ(GuidAt(root, 0), BimGuid());
    // The model item takes row 0 and counts as a row, so the first folder's order goes from 0 to
    // 1.
    EXPECT_EQ(Comp(FolderNo(0))->GetParam(CompParam::kUiOrder), "1");
    // The GUID of a component doesn't remove the model item: 21 rows remain until the model's own
    // GUID is given.
    editorComps->removeModelItem(Text(MemberNo(0, 0)));
    EXPECT_EQ(model.rowCount(), kFolders + 1);
    editorComps->removeModelItem(BimGuid());
    EXPECT_EQ(model.rowCount(), kFolders);
    EXPECT_EQ(GuidAt(root, 0), Text(FolderNo(0)));
}

TEST_F(Adding, BimModeComponentFollowsTheBimProjectItems) {
    // TearDown() resets the links, so this override ends with the test.
    EditorLinks().bimModeOrMainProject = [] { return true; };
    model.invisibleRootItem()->insertRow(0, NewRecordItem({{ItemKey::kNodeType, NodeType::kBimProj}}));
    // No project has this GUID, so nothing is added to the 21 rows.
    editorComps->addBimModeComp(Text(77));
    EXPECT_EQ(model.rowCount(), kFolders + 1);
    editorComps->addBimModeComp(BimGuid());
    ASSERT_EQ(model.rowCount(), kFolders + 2);
    // The component lands at row 1, behind the BIM project item inserted at row 0, and its stored
    // order is that row.
    IComp* bimMode = comps->GetComp(GuidAt(model.invisibleRootItem(), 1));
    ASSERT_NE(bimMode, nullptr);
    EXPECT_TRUE(bimMode->IsBimMode());
    EXPECT_EQ(bimMode->GetParam(CompParam::kBindBimProj), BimGuid());
    EXPECT_EQ(bimMode->GetParam(CompParam::kUiOrder), "1");
    // Unlike the other ways of adding, this one reports no addition.
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(Adding, ModelLibraryModelBecomesOneSimplifiedGroup) {
    // A model GUID without a project gives an empty result and leaves the tree as it was.
    EXPECT_EQ(editorComps->addSimplifyModel(Text(998), {{BimGuid(), {}}}), "");
    // The second entry names no project and is skipped, so the group ends up with one member.
    const QString groupGuid = editorComps->addSimplifyModel(BimGuid(), {{BimGuid(), {}}, {Text(997), {}}});
    IComp* group = comps->GetComp(groupGuid);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetName(), "教学楼");
    // A group's head carries its own GUID as group id, and the members carry the head's.
    EXPECT_EQ(group->GetGroupId(), groupGuid);
    ASSERT_EQ(model.rowCount(), kFolders + 1);
    QStandardItem* item = model.item(kFolders);
    EXPECT_EQ(GetItemMapValue(item, ItemKey::kGuid), groupGuid);
    // The member exists and is listed in the group's children, but the tree shows the group as a
    // single item.
    EXPECT_FALSE(item->hasChildren());
    EXPECT_EQ(group->GetParam(CompParam::kUiOrder), QString::number(kFolders));
    const QStringList members = group->GetParam(CompParam::kChildren).split(',', Qt::SkipEmptyParts);
    ASSERT_EQ(members.size(), 1);
    IComp* member = comps->GetComp(members.first());
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetInnerType(), NodeType::kSimplifyMode);
    EXPECT_EQ(member->GetGroupId(), groupGuid);
    EXPECT_EQ(member->GetDummyParent(), groupGuid);
    EXPECT_EQ(member->GetName(), "教学楼");
    EXPECT_EQ(added, QStringList{groupGuid});
}

using Copying = CompTreeFixture;

TEST_F(Copying, FolderCopiesHoldCopiesOfTheMembers) {
    // The list is cut to two members while all 14 still name the folder as their parent. The copy
    // then has two, which shows that copying follows the stored list and not the parent fields.
    Comp(FolderNo(0))->SetParam(CompParam::kChildren, Text(MemberNo(0, 0)) + "," + Text(MemberNo(0, 1)), false);
    const QStringList copies = editorComps->copyComps(Text(FolderNo(0)), 1);
    ASSERT_EQ(copies.size(), 1);
    IComp* copy = comps->GetComp(copies.first());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDummyParent(), "");
    EXPECT_EQ(copy->GetName(), "folder 0_0");
    const QStringList members = copy->GetParam(CompParam::kChildren).split(',');
    ASSERT_EQ(members.size(), 2);
    for (const QString& member : members) {
        IComp* memberCopy = comps->GetComp(member);
        ASSERT_NE(memberCopy, nullptr);
        // The copy must list new components; listing the originals would put them under two
        // folders.
        EXPECT_FALSE(member == Text(MemberNo(0, 0)) || member == Text(MemberNo(0, 1)));
        EXPECT_EQ(memberCopy->GetDummyParent(), copy->GetGuid());
        EXPECT_TRUE(memberCopy->GetName().endsWith("_0"));
    }
}

TEST_F(Copying, GroupCopiesFormTheirOwnGroupWithoutSubProjects) {
    IComp* group = Comp(FolderNo(1));
    group->SetType("组合", false);
    group->SetGroupId(Text(FolderNo(1)), false);
    // The sub-project here and the BIM id on the first member are set so that the checks below can
    // show that copies drop both.
    group->SetSubProjGuid(Text(70), false);
    for (int m = 0; m < kMembersPerFolder; ++m) Comp(MemberNo(1, m))->SetGroupId(Text(FolderNo(1)), false);
    Comp(MemberNo(1, 0))->SetBimProjectIds({BimGuid()});
    // Reading with value(0) gives an empty string if nothing was copied, instead of an access
    // outside the list.
    const QString copyGuid = editorComps->copyComps(Text(FolderNo(1)), 1).value(0);
    IComp* copy = comps->GetComp(copyGuid);
    ASSERT_NE(copy, nullptr);
    // The copied head points to itself and the copied members to it, so the copy doesn't join the
    // source's group.
    EXPECT_EQ(copy->GetGroupId(), copyGuid);
    EXPECT_EQ(copy->GetSubProjGuid(), "");
    for (const QString& member : copy->GetParam(CompParam::kChildren).split(',')) {
        IComp* each = comps->GetComp(member);
        ASSERT_NE(each, nullptr);
        EXPECT_EQ(each->GetGroupId(), copyGuid);
        QStringList bimIds;
        each->GetBimProjectIds(bimIds);
        EXPECT_TRUE(bimIds.isEmpty());
    }

    // A member copied without its group stays in the source's group.
    IComp* memberCopy = comps->GetComp(editorComps->copyComps(Text(MemberNo(1, 3)), 1).value(0));
    ASSERT_NE(memberCopy, nullptr);
    EXPECT_EQ(memberCopy->GetGroupId(), Text(FolderNo(1)));
}

TEST_F(Copying, EveryCopyTakesTheNextNumber) {
    const int source = MemberNo(5, 5);
    QStringList names;
    // Numbering continues across calls: the first takes _0, the second _1 and _2, the third _3.
    for (int count : {1, 2, 1})
        for (const QString& guid : editorComps->copyComps(Text(source), count)) names << comps->GetComp(guid)->GetName();
    EXPECT_EQ(names, (QStringList{"part 5.5_0", "part 5.5_1", "part 5.5_2", "part 5.5_3"}));
    EXPECT_TRUE(editorComps->copyComps(Text(source), 0).isEmpty());
    EXPECT_TRUE(editorComps->copyComps("", 2).isEmpty());
    // An unknown source gives one empty string for each copy asked for, so the result keeps the
    // requested length and callers must check its entries.
    EXPECT_EQ(editorComps->copyComps(Text(999), 2), (QStringList{"", ""}));
    // The calls in between used up no number, so the next copy is _4.
    EXPECT_EQ(comps->GetComp(editorComps->copyComps(Text(source), 1).value(0))->GetName(), "part 5.5_4");
}

}  // namespace
}  // namespace CompTreeTest
