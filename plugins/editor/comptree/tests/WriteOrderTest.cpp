// Writing the tree back into the components, and the group functions it rests on.
#include <QStandardItemModel>

#include <memory>

#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/WriteTreeOrder.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "plugins/engine/comp/CompGuids.h"

namespace CompTreeTest {
namespace {

using namespace Terrix;

using OrderWriteBack = CompTreeFixture;

TEST_F(OrderWriteBack, MovedRowsShowTheSameAfterReopening) {
    QStandardItemModel model;
    BuildCompTree(&model, AllComps(), true);
    QStandardItem* root = model.invisibleRootItem();
    // Folder 19 to the top, folder 0's last member to the front, and member 1.2 into folder 4.
    root->insertRow(0, root->takeRow(19));
    QStandardItem* folder0 = model.item(1);
    folder0->insertRow(0, folder0->takeRow(kMembersPerFolder - 1));
    QStandardItem* folder1 = model.item(2);
    QStandardItem* folder4 = model.item(5);
    folder4->appendRow(folder1->takeRow(2));
    // Folder 0 only had its own members reordered, so it goes into the first set. The root, folder
    // 1 and folder 4 gained, lost or reordered rows across parents and go into the set that also
    // writes the parent.
    WriteTreeOrder({folder0}, {root, folder1, folder4}, {});
    const QStringList before = TreeLines(model);
    EXPECT_EQ(Comp(MemberNo(1, 2))->GetDummyParent(), Text(FolderNo(4)));
    EXPECT_EQ(Comp(FolderNo(19))->GetDummyParent(), "");

    // The second model is built from the reopened components, so rows can only match if order and
    // parents were written to them and not just held in the first model.
    Reopen();
    QStandardItemModel reopened;
    BuildCompTree(&reopened, AllComps(), true);
    EXPECT_EQ(TreeLines(reopened), before);
}

TEST_F(OrderWriteBack, ProjectRowsCountButAreNoMembers) {
    QStandardItemModel model;
    BuildCompTree(&model, AllComps(), true);
    QStandardItem* folder = model.item(0);
    // The project row takes position 1 and pushes member 0.1 to position 2. That position is
    // written as its order, yet the project's guid stays out of the member list, whose size is
    // unchanged.
    folder->insertRow(1, NewRecordItem({{ItemKey::kGuid, BimGuid()}, {ItemKey::kNodeType, NodeType::kVxmProj}}));
    WriteTreeOrder({}, {folder}, {});
    EXPECT_EQ(Comp(MemberNo(0, 1))->GetParam(CompParam::kUiOrder), "2");
    const QStringList members = Comp(FolderNo(0))->GetParam(CompParam::kChildren).split(',');
    EXPECT_EQ(members.size(), kMembersPerFolder);
    EXPECT_FALSE(members.contains(BimGuid()));

    // The root in the order-and-parent set writes no member list anywhere.
    Comp(FolderNo(1))->SetParam(CompParam::kChildren, "kept", false);
    WriteTreeOrder({}, {model.invisibleRootItem()}, {});
    EXPECT_EQ(Comp(FolderNo(1))->GetParam(CompParam::kChildren), "kept");
    EXPECT_EQ(Comp(FolderNo(1))->GetParam(CompParam::kUiOrder), "1");
}

TEST_F(OrderWriteBack, MembershipFollowsTheOuterGroup) {
    // Folder 0 becomes a group that holds folder 1, itself a group, inside it.
    QStandardItemModel model;
    BuildCompTree(&model, AllComps(), true);
    Comp(FolderNo(0))->SetType("组合", false);
    Comp(FolderNo(1))->SetType("组合", false);
    QStandardItem* outer = model.item(0);
    outer->appendRow(model.invisibleRootItem()->takeRow(1));
    // The folder's own members fill rows 0 to kMembersPerFolder - 1, so the appended group sits at
    // index kMembersPerFolder.
    QStandardItem* inner = outer->child(kMembersPerFolder);
    // Although folder 1 is a group itself, it and its members take the group id of folder 0, the
    // outermost group above them.
    WriteTreeOrder({outer}, {outer}, {inner});
    EXPECT_EQ(Comp(FolderNo(1))->GetGroupId(), Text(FolderNo(0)));
    EXPECT_EQ(Comp(MemberNo(1, 5))->GetGroupId(), Text(FolderNo(0)));
    EXPECT_EQ(Comp(MemberNo(0, 5))->GetGroupId(), Text(FolderNo(0)));

    // The outer folder no longer a group: its members leave, the nested group keeps itself.
    Comp(FolderNo(0))->SetType("", false);
    Comp(FolderNo(0))->SetGroupId("", false);
    // With no group above it any more, folder 1 becomes its own outermost group: it carries its
    // own guid as group id, and its members follow.
    WriteTreeOrder({outer}, {}, {});
    EXPECT_EQ(Comp(MemberNo(0, 5))->GetGroupId(), "");
    EXPECT_EQ(Comp(FolderNo(1))->GetGroupId(), Text(FolderNo(1)));
    EXPECT_EQ(Comp(MemberNo(1, 5))->GetGroupId(), Text(FolderNo(1)));

    // A simplified-mode item keeps its group id.
    AddComp(50, "简模", NodeType::kSimplifyMode)->SetGroupId("keep", false);
    QVariantMap map;
    FillCompItemMap(Comp(50), map);
    // The item is never put into a model, so the test has to own it.
    std::unique_ptr<QStandardItem> simplified(NewRecordItem(map));
    WriteTreeOrder({}, {}, {simplified.get()});
    EXPECT_EQ(Comp(50)->GetGroupId(), "keep");
}

using GroupFunctions = CompTreeFixture;

TEST_F(GroupFunctions, PredicatesAndCollectionsOverMembers) {
    IComp* folder = Comp(FolderNo(0));
    // The empty entry between the commas must be skipped. Children come before their parent:
    // member 0.0 at index 0, folder 1's members at 1 to kMembersPerFolder, folder 1 right after
    // them and folder 0 last.
    folder->SetParam(CompParam::kChildren, Text(MemberNo(0, 0)) + ",," + Text(FolderNo(1)), false);
    QStringList collected;
    CollectCompWithChildren(Text(FolderNo(0)), collected);
    ASSERT_EQ(collected.size(), 1 + kMembersPerFolder + 1 + 1);
    EXPECT_EQ(collected.first(), Text(MemberNo(0, 0)));
    EXPECT_EQ(collected[kMembersPerFolder + 1], Text(FolderNo(1)));
    EXPECT_EQ(collected.last(), Text(FolderNo(0)));
    QStringList none;
    CollectCompWithChildren(Text(999), none);
    EXPECT_TRUE(none.isEmpty());

    // A member list that loops back is followed once.
    Comp(FolderNo(1))->SetParam(CompParam::kChildren, Text(FolderNo(0)), false);
    QStringList looped;
    CollectCompWithChildren(Text(FolderNo(0)), looped);
    EXPECT_EQ(looped.size(), 3);

    Comp(FolderNo(2))->SetType("组合", false);
    // An outermost group carries its own guid as group id; its members carry the same one.
    Comp(FolderNo(2))->SetGroupId(Text(FolderNo(2)), false);
    Comp(MemberNo(2, 0))->SetGroupId(Text(FolderNo(2)), false);
    AddComp(51, "覆盖", "Type_CoverComp");
    const struct {
        int n;
        bool standalone;
    } cases[] = {{FolderNo(3), false}, {FolderNo(2), true}, {MemberNo(2, 0), false}, {51, false}, {MemberNo(4, 0), true}};
    for (const auto& c : cases) EXPECT_EQ(IsStandaloneComp(Text(c.n)), c.standalone) << c.n;
    EXPECT_TRUE(IsOuterGroup(Text(FolderNo(2))));
    EXPECT_FALSE(IsOuterGroup(Text(FolderNo(3))));

    EXPECT_FALSE(HasSubProjects(Text(FolderNo(4))));
    // The sub-project is set on a member and the question put to its folder, so the answer has to
    // come from the children.
    Comp(MemberNo(4, 3))->SetSubProjGuid(Text(60), false);
    EXPECT_TRUE(HasSubProjects(Text(FolderNo(4))));
}

TEST_F(GroupFunctions, ClosingASubProjectUnlinksOrDefers) {
    QStringList deferred;
    EditorLinks().deferSubProjectClose = [&](const QString& guid) { deferred << guid; };
    // Without a linked sub-project the call returns false and defers nothing; the exact list
    // checked after the next call would show an extra entry.
    EXPECT_FALSE(CloseSubProject(Text(MemberNo(0, 0)), true, true));
    IComp* comp = Comp(MemberNo(0, 0));
    comp->SetSubProjGuid(Text(60), false);
    comp->SetBimProjectIds({BimGuid()});
    // With false as second argument the close is only deferred and the link to the sub-project
    // stays.
    EXPECT_TRUE(CloseSubProject(Text(MemberNo(0, 0)), false, true));
    EXPECT_EQ(deferred, QStringList{Text(60)});
    EXPECT_EQ(comp->GetSubProjGuid(), Text(60));
    deferred.clear();
    comp->SetName("改名", false);
    // The component is linked to sub-project 60, not to the open project, so that project keeps
    // its name. Once the link is BimGuid(), the same call renames it.
    SyncSubProjectName(Text(MemberNo(0, 0)));
    EXPECT_EQ(bim->GetName(), L"教学楼");
    comp->SetSubProjGuid(BimGuid(), false);
    SyncSubProjectName(Text(MemberNo(0, 0)));
    EXPECT_EQ(bim->GetName(), L"改名");
    // With true as second argument the link and the project ids are cleared as well, and the guid
    // handed to the callback is the one from before the clearing.
    EXPECT_TRUE(CloseSubProject(Text(MemberNo(0, 0)), true, true));
    EXPECT_EQ(comp->GetSubProjGuid(), "");
    EXPECT_EQ(deferred, QStringList{BimGuid()});
    QStringList bimIds;
    comp->GetBimProjectIds(bimIds);
    EXPECT_TRUE(bimIds.isEmpty());
}

}  // namespace
}  // namespace CompTreeTest
