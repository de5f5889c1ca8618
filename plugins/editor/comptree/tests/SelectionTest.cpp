// Mirroring a scene selection in the trees, and positioning a QML tree view on a row.
#include <QApplication>
#include <QItemSelectionModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <functional>
#include <memory>

#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TreeSelection.h"
#include "plugins/editor/comptree/WalkItemTree.h"
#include "plugins/editor/comptree/tests/CompTreeFixture.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace CompTreeTest {
namespace {

using namespace Terrix;

// GuidSet holds wide strings, so whatever is looked up in it has to go through toStdWString first,
// as WalkedSelection does below.
GuidSet Guids(const QStringList& texts) {
    GuidSet set;
    for (const QString& text : texts) set.insert(text.toStdWString());
    return set;
}

// Reads the GUIDs back through the selection's own model, which must be a QStandardItemModel
// because the cast is unchecked. The result is sorted, so a caller can compare it without knowing
// the order of selection, provided its expected list is sorted too.
QStringList SelectedGuids(QItemSelectionModel& selModel) {
    QStringList guids;
    auto* model = static_cast<const QStandardItemModel*>(selModel.model());
    for (const QModelIndex& index : selModel.selectedIndexes()) guids << GetItemMapValue(model->itemFromIndex(index), ItemKey::kGuid);
    guids.sort();
    return guids;
}

using TreeSelection = CompTreeFixture;

// Two trees share one editorComps here: the component tree built from the fixture, and a GIS tree
// with a single hand-made row for component 40. Each syncTreeSelection call below starts from the
// selection the previous one left, so the clearing is tested along with the selecting.
TEST_F(TreeSelection, SelectsInTheTreeThatHoldsTheComponents) {
    qtTestApp();
    AddComp(40, "地形")->SetType("Type_Tile", false);
    NWUTILITY::CTreeModel compModel, gisModel;
    BuildCompTree(&compModel, AllComps(), true);
    QVariantMap tileMap;
    FillGisCompItemMap(Comp(40), tileMap);
    gisModel.invisibleRootItem()->appendRow(NewRecordItem(tileMap));
    QItemSelectionModel compSel(&compModel), gisSel(&gisModel);
    // syncTreeSelection is given GUIDs only; the two selection models registered here are where
    // its result shows.
    editorComps->setCompSelModel(&compSel);
    editorComps->setGisSelModel(&gisSel);

    QList<QModelIndex> expanded;
    QObject::connect(&compModel, &NWUTILITY::CTreeModel::expand, [&](QModelIndex index) { expanded << index; });
    editorComps->syncTreeSelection(Guids({Text(MemberNo(2, 3)), Text(FolderNo(5))}));
    QStringList both{Text(FolderNo(5)), Text(MemberNo(2, 3))};
    both.sort();
    EXPECT_EQ(SelectedGuids(compSel), both);
    // The first selected breadth-first is the folder; top-level, nothing to expand.
    EXPECT_TRUE(expanded.isEmpty());

    // A tile component sends the whole set to the GIS tree; both are cleared first.
    editorComps->syncTreeSelection(Guids({Text(40), Text(MemberNo(2, 3))}));
    // The member does have a row in the component tree, yet it is not selected there: one tile
    // component in the set is enough to send everything to the other tree. That tree has no row
    // for the member, so only 40 ends up selected.
    EXPECT_TRUE(compSel.selectedIndexes().isEmpty());
    EXPECT_EQ(SelectedGuids(gisSel), QStringList{Text(40)});

    // An empty set selects nothing but still clears what the call before had selected.
    editorComps->syncTreeSelection({});
    EXPECT_TRUE(gisSel.selectedIndexes().isEmpty());

    // Only a member selected: its folder is expanded.
    editorComps->syncTreeSelection(Guids({Text(MemberNo(2, 3))}));
    // The list has collected signals since the start of the test, so a size of 1 also proves that
    // the three earlier calls expanded nothing in the component tree. Row 2 is the folder of
    // member (2, 3).
    ASSERT_EQ(expanded.size(), 1);
    EXPECT_EQ(expanded.first().row(), 2);
}

// The selection a breadth-first walk over every record finds, in the order it finds it.
QItemSelection WalkedSelection(QStandardItemModel& model, const GuidSet& guids) {
    // Builds the expected value without SelectItemsByGuid, so the two can be compared. Each match
    // is added as a range of one cell, in walk order, and both the order and the split into ranges
    // count when two selections are compared.
    QItemSelection selection;
    QStandardItem* root = model.invisibleRootItem();
    WalkItemTree(root, [&](QStandardItem* item) {
        // The invisible root is visited as well, but it has no valid index and must not be put
        // into a selection.
        if (item != root && guids.count(GetItemMapValue(item, ItemKey::kGuid).toStdWString()))
            selection.select(item->index(), item->index());
        return true;
    }, kBreadthFirst);
    return selection;
}

// A record with nothing but a GUID, enough for the lookups tested here. The caller hands the item
// on to a model or a parent item, which then owns it.
QStandardItem* Record(const QString& guid) { return NewRecordItem({{ItemKey::kGuid, guid}}); }

// Folders f0-f4 of members m<f>.0-3; "dup" at the top level and in f3; a second-column item.
void FillFolders(QStandardItemModel& model) {
    // Every folder gets its members before it joins the model, so the model receives it as one
    // inserted row that already has children.
    for (int f = 0; f < 5; ++f) {
        QStandardItem* folder = Record(QString("f%1").arg(f));
        for (int m = 0; m < 4; ++m) folder->appendRow(Record(QString("m%1.%2").arg(f).arg(m)));
        model.invisibleRootItem()->appendRow(folder);
    }
    // This is row 4 of f3, behind m3.0 to m3.3; the take-and-insert case below relies on that
    // position.
    model.item(3)->appendRow(Record("dup"));
    // One row with two items makes the top level two columns wide. The rows of f0 to f4 have no
    // item in the second column.
    model.invisibleRootItem()->appendRow({Record("dup"), Record("second")});
}

// The cases are cumulative: each edit works on the tree the previous one left, so neither their
// order nor the row numbers in them can be changed alone. After "a folder removed", for example,
// model.item(2) is f3, and taking its row 4 moves the "dup" of f3 to the front of f0. That makes
// child(1) of f0 the old m0.0, which the next case turns into "copy".
TEST(TreeSelectionIndex, SelectsWhatAWalkOverTheRecordsFindsAfterEveryEdit) {
    qtTestApp();
    NWUTILITY::CTreeModel model;
    FillFolders(model);
    QItemSelectionModel selModel(&model);
    // The probe also names GUIDs that have no row at some stages: "new" and "copy" appear only
    // through edits, and f2 disappears with its folder. Such GUIDs have to be passed over, and
    // "dup" has to find both of its rows.
    GuidSet probe = Guids({"dup", "second", "new", "new.0", "copy", "m4.1", "m0.0"});
    for (int f = 0; f < 5; ++f) probe.insert(QString("f%1").arg(f).toStdWString());
    const struct {
        const char* edit;
        std::function<void()> apply;
    } cases[] = {
        {"as filled", [] {}},
        {"a row with children appended", [&] {
             QStandardItem* added = Record("new");
             added->appendRow(Record("new.0"));
             model.item(1)->appendRow(added);
         }},
        {"a folder removed", [&] { model.invisibleRootItem()->removeRow(2); }},
        {"a row moved by take and insert", [&] { model.item(0)->insertRow(0, model.item(2)->takeRow(4)); }},
        {"a GUID changed", [&] { SetItemMapValue(model.item(0)->child(1), ItemKey::kGuid, "copy"); }},
        {"a name changed", [&] { SetItemMapValue(model.item(0)->child(1), ItemKey::kName, "renamed"); }},
        {"the members of a folder removed", [&] { model.item(1)->removeRows(0, model.item(1)->rowCount()); }},
        {"an item replaced in place", [&] { model.item(2)->setChild(0, Record("m0.0")); }},
        {"the first column removed, the second taking its place", [&] { model.removeColumn(0); }},
        {"cleared and filled again", [&] {
             model.clear();
             FillFolders(model);
         }},
    };
    // One model and one selection model serve all cases, so anything kept from an earlier lookup
    // that no longer fits the tree would show up as a difference here.
    for (const auto& c : cases) {
        c.apply();
        // Cleared first, so that the comparison sees only what this call selects.
        selModel.clear();
        SelectItemsByGuid(&model, &selModel, probe, true);
        // Equality of selections goes range by range in order, so finding the right rows in
        // another order, or merging neighbours into one range, would fail as well.
        EXPECT_EQ(selModel.selection(), WalkedSelection(model, probe)) << c.edit;
        // Two empty selections would compare equal, so this keeps a case from passing without a
        // match. Even after the first column is removed, with all the folders in it, "second" is
        // left to be found.
        EXPECT_FALSE(selModel.selection().isEmpty()) << c.edit;
    }
}

// Compares the lookup with the walk for a tree that BuildCompTree filled from empty and for one
// that already held a row, first as built and then after a row has moved.
TEST_F(TreeSelection, SelectsWhatAWalkFindsInTreesBuiltAloneOrBesideOtherRows) {
    qtTestApp();
    GuidSet all;
    for (IComp* comp : AllComps()) all.insert(comp->GetGuid().toStdWString());
    all.insert(L"beside");
    NWUTILITY::CTreeModel alone, beside;
    // Added before BuildCompTree runs, so that the build meets a model that is not empty.
    beside.invisibleRootItem()->appendRow(Record("beside"));
    BuildCompTree(&alone, AllComps(), true);
    BuildCompTree(&beside, AllComps(), true);
    for (NWUTILITY::CTreeModel* model : {&alone, &beside}) {
        QItemSelectionModel selModel(model);
        // Then a folder's first member goes to the end of the next folder.
        for (int edit = 0; edit < 2; ++edit) {
            selModel.clear();
            SelectItemsByGuid(model, &selModel, all, true);
            EXPECT_EQ(selModel.selection(), WalkedSelection(*model, all)) << (model == &alone ? "alone" : "beside");
            // Every row has its GUID in the set and is a range of its own, so the count is the
            // top-level rows plus all members. Moving a member between folders leaves that sum
            // unchanged.
            EXPECT_EQ(selModel.selection().size(), model->rowCount() + kFolders * kMembersPerFolder);
            // Counted from the end because the extra row of the second model shifts the folders;
            // the last two top-level rows have to be folders in both. takeRow gives the items up
            // without deleting them, and appendRow takes them over.
            QStandardItem* folder = model->item(model->rowCount() - 2);
            model->item(model->rowCount() - 1)->appendRow(folder->takeRow(0));
        }
    }
}

// A view that answers which rows are expanded and records where it was asked to go.
const char* const kViewQml = R"(
import QtQuick 2.15
Item {
    property var expandedRows: []
    property int positioned: -1
    function hasExpand(index) { return expandedRows.indexOf(index.row) >= 0 && !index.parent.valid }
    function postionByListView(row) { positioned = row }
}
)";

TEST(TreePositioning, CountsOnlyRowsInsideExpandedParentsOfALargeTree) {
    qtTestApp();
    // Set up before the QML engine, so that warnings from creating the view are captured too; the
    // loop at the end turns every message into a failure.
    QtMessageCapture log;
    NWUTILITY::CTreeModel model;
    // 100 folders of 99 members: 10,000 rows.
    for (int f = 0; f < 100; ++f) {
        QStandardItem* folder = NewRecordItem({{ItemKey::kGuid, QString("f%1").arg(f)}});
        for (int m = 0; m < 99; ++m) folder->appendRow(NewRecordItem({{ItemKey::kGuid, QString("m%1.%2").arg(f).arg(m)}}));
        model.invisibleRootItem()->appendRow(folder);
    }
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kViewQml, QUrl());
    // create() leaves the object to the caller. Declared after the engine, the view is also
    // destroyed before it.
    std::unique_ptr<QObject> view(component.create());
    ASSERT_TRUE(view) << component.errorString().toStdString();
    auto* item = qobject_cast<QQuickItem*>(view.get());
    // Folders 3 and 7 are open: folders 0-3, the 99 members of 3, folders 4-7, then 41 members of 7.
    item->setProperty("expandedRows", QVariant::fromValue(QVariantList{3, 7}));
    // Child 41 has 41 siblings above it, which is the last term of the sum below.
    const QModelIndex target = model.item(7)->child(41)->index();
    // The sum is 148. The target itself is not counted, so the result is also its zero-based row
    // in the flat list the view shows, the same number the view is later asked for.
    EXPECT_EQ(VisibleRowsAbove(&model, target, item), 4 + 99 + 4 + 41);
    int expandedRow = -1;
    QObject::connect(&model, &NWUTILITY::CTreeModel::expand, [&](QModelIndex index) { expandedRow = index.row(); });
    ScrollViewToItem(&model, target, item);
    EXPECT_EQ(expandedRow, 7);
    // The parent's expansion is requested during the call, but the position is not: it arrives
    // only once the event loop has run, hence the wait on the next line.
    EXPECT_EQ(item->property("positioned").toInt(), -1);
    ASSERT_TRUE(waitUntil([&] { return item->property("positioned").toInt() >= 0; }));
    EXPECT_EQ(item->property("positioned").toInt(), 148);
    for (const auto& message : log.messages()) ADD_FAILURE() << message.text.toStdString();
}

}  // namespace
}  // namespace CompTreeTest

namespace CompTreeTest {
namespace {

using SceneSelection = CompTreeFixture;

// Member components of folder 0 share a group id, the GUID of the folder's own component, which
// carries it too. Members of folder 3 are given no group here and stand for plain components.
TEST_F(SceneSelection, ResolvesToOneComponentOrOneWholeGroup) {
    Comp(FolderNo(0))->SetType("组合", false);
    Comp(FolderNo(0))->SetGroupId(Text(FolderNo(0)), false);
    GuidSet selected;
    // Captured by reference, so each later assignment to the set changes what the function under
    // test sees as selected.
    EditorLinks().selectedGuids = [&] { return selected; };
    for (int m = 0; m < kMembersPerFolder; ++m) Comp(MemberNo(0, m))->SetGroupId(Text(FolderNo(0)), false);
    QString guid;
    EXPECT_FALSE(GetSelectedSingleComp(guid));
    selected = Guids({Text(MemberNo(3, 3))});
    ASSERT_TRUE(GetSelectedSingleComp(guid));
    EXPECT_EQ(guid, Text(MemberNo(3, 3)));
    // A whole group is its own component plus all members, kMembersPerFolder + 1 GUIDs.
    QStringList group{Text(FolderNo(0))};
    for (int m = 0; m < kMembersPerFolder; ++m) group << Text(MemberNo(0, m));
    selected = Guids(group);
    // Emptied so that the answer of the previous call cannot pass for this one.
    guid.clear();
    ASSERT_TRUE(GetSelectedSingleComp(guid));
    // For a complete group the result is the group's own component, not one of its members.
    EXPECT_EQ(guid, Text(FolderNo(0)));
    // One component from outside the group makes the selection neither single nor one group.
    selected.insert(Text(MemberNo(3, 3)).toStdWString());
    EXPECT_FALSE(GetSelectedSingleComp(guid));

    // A transform record takes the whole group of a member once, and plain components alone.
    std::set<std::wstring> recorded;
    EditorLinks().endTransform = [&](const std::set<std::wstring>& guids) { recorded = guids; };
    // One member stands for its whole group: kMembersPerFolder + 1 GUIDs, plus the plain
    // component, gives kMembersPerFolder + 2. Number 999 adds nothing to the record.
    RecordTransformOfComps({Text(MemberNo(0, 2)), Text(MemberNo(3, 3)), Text(999)});
    EXPECT_EQ(recorded.size(), static_cast<size_t>(kMembersPerFolder + 2));
    EXPECT_TRUE(recorded.count(Text(MemberNo(3, 3)).toStdWString()));
}

}  // namespace
}  // namespace CompTreeTest
