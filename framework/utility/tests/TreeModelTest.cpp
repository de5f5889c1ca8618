/*
 * Checks a tree model of titled items, the sorting proxy put in front of it, and a filter proxy
 * that asks another object which rows to keep. The fixture builds a fresh tree for each test, and
 * shape() turns a model into one line of text, so a search result is compared as a whole tree.
 * Titles sit under CTreeModel::TitleRole as a variant map, a JSON object or a plain string, and
 * the tests mix these forms. QAbstractItemModelTester objects watch most of the models and abort
 * the run when one breaks the rules of Qt's item models.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStandardItem>

#include "framework/utility/CSortFilterProxyModel.h"
#include "framework/utility/CSortTreeModel.h"
#include "framework/utility/CTreeModel.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

using namespace NWUTILITY;

namespace {

// The second text goes under "id", which matters only where the search key is set to that. The
// caller must append the item to a model or another item, which then owns it.
QStandardItem* item(const QString& name, const QString& extra = QString()) {
    auto* made = new QStandardItem;
    made->setData(QVariantMap{{"name", name}, {"id", extra}}, CTreeModel::TitleRole);
    return made;
}

// A JSON object converts to a map as well, but a plain string does not and gives an empty name.
QString nameOf(const QModelIndex& index) { return index.data(CTreeModel::TitleRole).toMap().value("name").toString(); }

// "A(B(C(E)),D)": the names of the tree in pre-order with their children in brackets.
QString shape(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex()) {
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // The children are written first: Door with its child Handle becomes "Door(Handle)", which
        // Wall then wraps as "Wall(Door(Handle))".
        const QString children = shape(model, index);
        QString name = nameOf(index);
        // Titles that are plain strings have no "name", so their own text is shown. An item
        // without data stays empty.
        if (name.isEmpty()) name = index.data(CTreeModel::TitleRole).toString();
        parts << (children.isEmpty() ? name : name + "(" + children + ")");
    }
    return parts.join(",");
}

class TreeModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qtTestApp(); }
    // Builds "Floor 1(Wall(Door(Handle)),Roof)" with map titles, then three more top-level rows: a
    // string, a JSON object and an item without data.
    void SetUp() override {
        QStandardItem* a = item("Floor 1");
        QStandardItem* b = item("Wall");
        QStandardItem* c = item("Door");
        c->appendRow(item("Handle"));
        b->appendRow(c);
        a->appendRow(b);
        a->appendRow(item("Roof"));
        tree.invisibleRootItem()->appendRow(a);
        auto* plain = new QStandardItem;
        plain->setData(QString("Plain door text"), CTreeModel::TitleRole);
        tree.invisibleRootItem()->appendRow(plain);
        auto* json = new QStandardItem;
        json->setData(QJsonObject{{"name", "Json Window"}}, CTreeModel::TitleRole);
        tree.invisibleRootItem()->appendRow(json);
        tree.invisibleRootItem()->appendRow(new QStandardItem);  // no data: never matches
    }
    CTreeModel tree;
    // Declared after the tree, so it already watches the rows added in SetUp and is destroyed
    // before the model it watches.
    QAbstractItemModelTester tester{&tree, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(TreeModel, HasOneTitleRole) {
    EXPECT_EQ(tree.roleNames(), (QHash<int, QByteArray>{{Qt::UserRole + 1, "title"}}));
    EXPECT_EQ(tree.columnCount(), 1);
}

TEST_F(TreeModel, SearchKeepsMatchingSubtreesAndTheBranchesToMatches) {
    struct Case {
        const char* text;
        const char* shape;
    };
    // "door" matches Door and the plain text whatever the case of the letters. Handle stays
    // because it is below a match, Wall and Floor 1 because they lead to one, and Roof goes.
    // "FLOOR" matches the top item, so all below it stays. An empty text keeps all but the item
    // without data.
    const Case cases[] = {
        {"door", "Floor 1(Wall(Door(Handle))),Plain door text"},
        {"FLOOR", "Floor 1(Wall(Door(Handle)),Roof)"},
        {"window", "Json Window"},
        {"", "Floor 1(Wall(Door(Handle)),Roof),Plain door text,Json Window"},
        {"nothing", ""},
    };
    QVariant first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QVariant result = tree.search(c.text);
        auto* found = result.value<CTreeModel*>();
        ASSERT_NE(found, nullptr);
        QAbstractItemModelTester resultTester(found, QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(shape(*found), c.shape);
        if (!first.isValid()) first = result;
        // Later searches hand back the same model object with new content, so an earlier result
        // does not survive the next search. It is a child of the tree, which deletes it.
        EXPECT_EQ(found, first.value<CTreeModel*>());
        EXPECT_EQ(found->parent(), &tree);
    }
}

TEST_F(TreeModel, ACallbackAndAKeyChangeWhatMatches) {
    tree.setSearchKey("id");
    // This is Roof. It is the only item with "r-1" as its id, so the Wall branch drops out of the
    // result.
    tree.invisibleRootItem()->child(0)->child(1)->setData(QVariantMap{{"name", "Roof"}, {"id", "r-1"}},
                                                          CTreeModel::TitleRole);
    EXPECT_EQ(shape(*tree.search("r-1").value<CTreeModel*>()), "Floor 1(Roof)");
    tree.setSearchCallback([](const QVariant& data, const QString& text) {
        return data.toMap().value("name").toString() == text;
    });
    // The callback decides now and compares the name, although the search key is still "id" and
    // Wall's id is empty.
    EXPECT_EQ(shape(*tree.search("Wall").value<CTreeModel*>()), "Floor 1(Wall(Door(Handle)))");
}

TEST_F(TreeModel, ExpandAndCollapseWalkEveryItemParentFirst) {
    CTreeModel small;
    QStandardItem* root = item("R");
    root->appendRow(item("K1"));
    small.invisibleRootItem()->appendRow(root);
    small.invisibleRootItem()->appendRow(item("S"));
    QSignalSpy expanded(&small, &CTreeModel::expand);
    QSignalSpy collapsed(&small, &CTreeModel::collapse);
    small.expandAll();
    // Four signals for three items: the first carries the invalid index that stands for the root.
    ASSERT_EQ(expanded.size(), 4);
    EXPECT_FALSE(expanded[0][0].toModelIndex().isValid());
    QStringList order;
    for (int i = 1; i < 4; ++i) order << nameOf(expanded[i][0].toModelIndex());
    EXPECT_EQ(order, QStringList({"R", "K1", "S"}));
    EXPECT_TRUE(collapsed.isEmpty());

    CSortTreeModel sorted;
    sorted.setSourceModel(&small);
    sorted.collapseAll();
    // The spies watch the source, so the proxy has passed the call on. The count of expand signals
    // stays at four.
    EXPECT_EQ(collapsed.size(), 4);
    EXPECT_EQ(expanded.size(), 4);
}

TEST_F(TreeModel, FreshModelResetsEveryView) {
    QSignalSpy reset(&tree, &QAbstractItemModel::modelReset);
    QSignalSpy reflush(&tree, &CTreeModel::reflushModel);
    tree.freshModel();
    tree.reflushTreeModel();
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(reflush.size(), 1);
}

TEST_F(TreeModel, SortTreeOrdersByTheKeyAndForwardsToItsSource) {
    CTreeModel source;
    for (const char* name : {"b", "C", "a", "B"}) source.invisibleRootItem()->appendRow(item(name, QString(name) + "-id"));
    auto* plain = new QStandardItem;
    plain->setData(QString("not a map"), CTreeModel::TitleRole);
    source.invisibleRootItem()->appendRow(plain);
    CSortTreeModel sorted;
    QAbstractItemModelTester sortedTester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Without a source there is nothing to search, and the result is an invalid variant, not an
    // empty model.
    EXPECT_FALSE(sorted.search("a").isValid());
    sorted.setSourceModel(&source);
    sorted.setSearchKey("name");
    sorted.sortTree();
    QStringList names;
    for (int row = 0; row < sorted.rowCount(); ++row) names << nameOf(sorted.index(row, 0));
    // The plain text has no name and comes first. Capitals go before small letters, so "B" and "C"
    // precede "a".
    EXPECT_EQ(names, QStringList({"", "B", "C", "a", "b"}));
    // A name changed after the sort is read anew: the row moves.
    source.item(2)->setData(QVariantMap{{"name", "z"}}, CTreeModel::TitleRole);
    names.clear();
    for (int row = 0; row < sorted.rowCount(); ++row) names << nameOf(sorted.index(row, 0));
    // item(2) counts in the source's own order b, C, a, B, so it was "a" that became "z" and moved
    // from the middle to the end.
    EXPECT_EQ(names, QStringList({"", "B", "C", "b", "z"}));
    // The key was set on the proxy only, so it has been passed on to the source, whose search uses
    // it.
    EXPECT_EQ(source.searchKey(), "name");
    EXPECT_EQ(shape(*sorted.search("C").value<CTreeModel*>()), "C");
}

// A sort filter object as the proxy calls it.
class EvenRows : public QObject {
    Q_OBJECT
public:
    // The proxy finds this method by its name at run time, so the name, the parameters and
    // Q_INVOKABLE must stay as they are. It keeps the rows whose remainder by 2 equals the filter
    // data.
    Q_INVOKABLE bool filterRow(QAbstractItemModel* source, QJsonValue filterData, int row, const QModelIndex&) {
        lastSource = source;
        return row % 2 == filterData.toInt();
    }
    QAbstractItemModel* lastSource = nullptr;
};

TEST_F(TreeModel, TheProxyFiltersThroughItsSortFilterObject) {
    QStandardItemModel list;
    for (int row = 0; row < 5; ++row) list.appendRow(new QStandardItem(QString::number(row)));
    CSortFilterProxyModel proxy;
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy sourceChanged(&proxy, &CSortFilterProxyModel::sourceChanged);
    proxy.SetSource(&list);
    EXPECT_EQ(sourceChanged.size(), 1);
    EXPECT_EQ(proxy.GetSource(), &list);
    EXPECT_EQ(proxy.rowCount(), 5);

    EvenRows even;
    proxy.SetSortFilter(&even);
    proxy.SetFilterData(QJsonValue(0));
    // Rows 0, 2 and 4 pass with 0; with 1 below, only rows 1 and 3 do.
    EXPECT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(even.lastSource, &list);
    proxy.SetFilterData(QJsonValue(1));
    EXPECT_EQ(proxy.rowCount(), 2);

    QObject lacking;
    QtMessageCapture log;
    proxy.SetSortFilter(&lacking);
    EXPECT_EQ(proxy.rowCount(), 5);
    // An object without filterRow lets all rows through and gives one message for each of the
    // five.
    EXPECT_EQ(log.count("QObject can't find filterRow"), 5);

    // A plain QObject is not an item model, so it leaves the proxy with no source and does not
    // keep the list.
    proxy.SetSource(&lacking);
    EXPECT_EQ(proxy.GetSource(), nullptr);
}

}  // namespace

#include "TreeModelTest.moc"
