// Building the component and BIM trees from the components and projects, and their order.
#include <QStandardItemModel>

#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/WalkItemTree.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/db/TestValues.h"

namespace CompTreeTest {
namespace {

using namespace Terrix;

// An order text that starts with no number gives 0, so a component without an order ranks with
// those at 0. A value too large for int also gives 0 instead of being clamped, and text after the
// digits is ignored, so "12abc" is 12.
TEST(TreeOrder, OrderKeysReadTheLeadingInteger) {
    const struct {
        const char* text;
        int key;
    } cases[] = {{"", 0}, {"2", 2}, {" 7", 7}, {"+3", 3}, {"-1", -1}, {"12abc", 12},
                 {"abc", 0}, {"99999999999", 0}, {"10", 10}};
    for (const auto& c : cases) EXPECT_EQ(OrderKey(c.text), c.key) << c.text;
}

// The walk visits the start item too. Here that is the invisible root, which has no record, so
// each full list begins with an empty GUID.
TEST(TreeOrder, WalksBreadthOrDepthFirstAndStopsWhenTold) {
    QStandardItemModel model;
    auto named = [](const QString& name) { return NewRecordItem({{ItemKey::kGuid, name}}); };
    QStandardItem* a = named("a");
    a->appendRow(named("a1"));
    a->child(0)->appendRow(named("a11"));
    model.invisibleRootItem()->appendRow(a);
    model.invisibleRootItem()->appendRow(named("b"));
    auto walk = [&](int mode, const QString& stopAt) {
        QStringList seen;
        WalkItemTree(model.invisibleRootItem(), [&](QStandardItem* item) {
            seen << GetItemMapValue(item, ItemKey::kGuid);
            // Returning false ends the whole walk, not just the current branch. The item is
            // recorded before the comparison, so the stopping item still appears: stopping at "b"
            // gives "", "a", "b" and leaves out "a1".
            return seen.last() != stopAt;
        }, mode);
        return seen;
    };
    EXPECT_EQ(walk(kBreadthFirst, "-"), (QStringList{"", "a", "b", "a1", "a11"}));
    EXPECT_EQ(walk(kDepthFirst, "-"), (QStringList{"", "a", "a1", "a11", "b"}));
    EXPECT_EQ(walk(kBreadthFirst, "b"), (QStringList{"", "a", "b"}));
    // A mode that is neither breadth-first nor depth-first visits nothing, not even the start
    // item.
    EXPECT_TRUE(walk(0, "-").isEmpty());
    EXPECT_TRUE(walk(3, "-").isEmpty());
    // The position is the zero-based row under the parent, so "b", the second top item, gives 1
    // although "a" has descendants before it in a depth-first walk.
    EXPECT_EQ(PositionOfGuid(model.invisibleRootItem(), "b"), 1);
    EXPECT_EQ(FindItemByGuid(model.invisibleRootItem(), "a11"), a->child(0)->child(0));
}

using BuildTrees = CompTreeFixture;

TEST_F(BuildTrees, GeneratedProjectNestsByFolderInUiOrder) {
    // Order 25 is above the folders' 0 to 19, so this component must come last, at row 20. The
    // comparison is numeric: as text, "10" would come before "2" and the folder checks below would
    // fail.
    AddComp(11, "BIM 构件", NodeType::kBimMode)->SetParam(CompParam::kUiOrder, "25", false);
    // A tile component gets no row in this tree, which is why the count below grows by one and not
    // by two.
    AddComp(12, "地形")->SetType("Type_Tile", false);
    QStandardItemModel model;
    BuildCompTree(&model, AllComps(), true);
    ASSERT_EQ(model.rowCount(), kFolders + 1);
    for (int f = 0; f < kFolders; ++f) {
        QStandardItem* folder = model.item(f);
        EXPECT_EQ(GetItemMapValue(folder, ItemKey::kGuid), Text(FolderNo(f)));
        ASSERT_EQ(folder->rowCount(), kMembersPerFolder);
        for (int m = 0; m < kMembersPerFolder; ++m)
            EXPECT_EQ(GetItemMapValue(folder->child(m), ItemKey::kGuid), Text(MemberNo(f, m)));
    }
    EXPECT_EQ(GetItemMapValue(model.item(kFolders), ItemKey::kGuid), Text(11));

    QStandardItemModel subTree;
    // With false as the last argument the BIM-mode component is left out as well, and just the 20
    // folders remain.
    BuildCompTree(&subTree, AllComps(), false);
    EXPECT_EQ(subTree.rowCount(), kFolders);
}

TEST_F(BuildTrees, EqualOrdersKeepTheirInputOrder) {
    // The keys are 2, 0, 1 and 1, so c1 leads and c0 ends. c2 and c3 tie, and a sort that isn't
    // stable could swap them.
    const char* orders[] = {"2", "", "1", "1"};
    for (int i = 0; i < 4; ++i) AddComp(20 + i, QString("c%1").arg(i))->SetParam(CompParam::kUiOrder, orders[i], false);
    // The wrappers are fetched after the loop because each AddComp() reloads them, and listing
    // them by hand fixes the input order that the tie depends on.
    const QList<IComp*> top{Comp(20), Comp(21), Comp(22), Comp(23)};
    QStandardItemModel model;
    BuildCompTree(&model, top, true);
    EXPECT_EQ(TreeLines(model), (QStringList{"0-c1", "0-c2", "0-c3", "0-c0"}));
}

TEST_F(BuildTrees, HiddenMembersStayAndOrphansGo) {
    AddComp(30, "简模", NodeType::kSimplifyMode);
    AddComp(31, "member")->SetDummyParent(Text(30), false);
    AddComp(32, "orphan")->SetDummyParent(Text(999), false);
    QStandardItemModel model;
    // Component 31 has its parent in the list but is not shown, since the children of a simplified
    // model stay out of the tree. Component 32 names a parent that doesn't exist, so building the
    // tree deletes it.
    BuildCompTree(&model, {Comp(30), Comp(31), Comp(32)}, true);
    EXPECT_EQ(TreeLines(model), QStringList{"0-简模"});
    EXPECT_NE(Comp(31), nullptr);
    EXPECT_EQ(Comp(32), nullptr);

    // Nothing at the top level builds nothing and deletes nothing.
    QStandardItemModel none;
    // This member's folder is not in the list passed, so it would count as an orphan if the build
    // went on without any top-level component.
    IComp* member = Comp(MemberNo(0, 0));
    BuildCompTree(&none, {member}, true);
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_NE(Comp(MemberNo(0, 0)), nullptr);
}

TEST_F(BuildTrees, BimProjectItemsLeadAndModelTreeListsModels) {
    QStandardItemModel model;
    QStandardItem* root = model.invisibleRootItem();
    root->appendRow(NewRecordItem({{ItemKey::kNodeType, NodeType::kBimProj}, {ItemKey::kName, "earlier"}}));
    root->appendRow(NewRecordItem({{ItemKey::kNodeType, NodeType::kItem}, {ItemKey::kName, "other"}}));
    // The new item goes behind the BIM project items already there and before the first other
    // item, so "earlier" stays at row 0 and "other" moves to row 2. The bound BIM project becomes
    // its child.
    AddBimProjItem(root, "mode-comp", ProjGuid());
    EXPECT_EQ(TreeLines(model), (QStringList{"0-earlier", "0-园区", "1-教学楼", "0-other"}));
    // The main project is of type CIM, so the component GUID passed in is not kept in its record.
    EXPECT_EQ(GetItemMapValue(model.item(1), ItemKey::kBimModeComp), "");
    // No project has this GUID, so no row is added and the three from before remain.
    AddBimProjItem(root, "mode-comp", Text(77));
    EXPECT_EQ(model.rowCount(), 3);

    QStandardItemModel vxm;
    BuildVxmTree(&vxm, ProjGuid());
    EXPECT_EQ(TreeLines(vxm), QStringList{"0-教学楼"});
}

TEST_F(BuildTrees, RenameShowsTheStoredName) {
    QStandardItemModel model;
    BuildCompTree(&model, AllComps(), true);
    // The item holds its own copy of the name, so the tree shows the old one until
    // RenameCompItem() finds the item by GUID and reads the component again.
    Comp(MemberNo(3, 4))->SetName("新名字", false);
    RenameCompItem(&model, Text(MemberNo(3, 4)));
    EXPECT_EQ(GetItemMapValue(model.item(3)->child(4), ItemKey::kName), "新名字");
}

}  // namespace
}  // namespace CompTreeTest
