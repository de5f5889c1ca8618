// The list model of owned QObject entries: its one role, the rows it changes
// and when it lets its entries go.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <memory>

#include "framework/utility/CObjectListModel.h"
#include "testing/qt/QtTestApp.h"

namespace {

// Opens the protected operations to the tests.
class Names : public NWUTILITY::CObjectListModel<QObject> {
public:
    Names() : CObjectListModel("listData") {}
    using CObjectListModel::appendEntry;
    using CObjectListModel::clearEntries;
    using CObjectListModel::entryAt;
    using CObjectListModel::findRow;
    using CObjectListModel::insertEntry;
    using CObjectListModel::OldEntries;
    using CObjectListModel::removeEntry;
    using CObjectListModel::resetEntries;
    using CObjectListModel::swapEntries;
    using CObjectListModel::takeEntry;
};

// The entry has no parent, so it leaks unless it is handed on at once to something that will
// delete it.
QObject* Named(const char* name) {
    auto* entry = new QObject;
    entry->setObjectName(name);
    return entry;
}

// Joins the object names in row order, reading through data() as a view does. The pointer is used
// unchecked, so each row must hold a live object.
QString Shown(const Names& names) {
    QStringList shown;
    for (int row = 0; row < names.rowCount(); ++row)
        shown << names.data(names.index(row), Qt::UserRole).value<QObject*>()->objectName();
    return shown.join(',');
}

TEST(ObjectListModel, ShowsEachEntryUnderItsOneRoleAndNothingElse) {
    qtTestApp();
    Names names;
    QAbstractItemModelTester tester(&names, QAbstractItemModelTester::FailureReportingMode::Fatal);
    names.appendEntry(Named("a"));
    names.appendEntry(Named("c"));
    names.insertEntry(1, Named("b"));
    EXPECT_EQ(Shown(names), "a,b,c");
    // 256 is the value of Qt::UserRole, the role under which data() hands out the entries.
    EXPECT_EQ(names.roleNames(), (QHash<int, QByteArray>{{256, "listData"}}));
    EXPECT_FALSE(names.data(names.index(0), Qt::DisplayRole).isValid());
    // Three entries fill rows 0 to 2, so 3 is the first row past the end.
    EXPECT_FALSE(names.data(names.index(3), Qt::UserRole).isValid());
    EXPECT_FALSE(names.data(QModelIndex(), Qt::UserRole).isValid());
    EXPECT_EQ(names.rowCount(names.index(0)), 0) << "a list has no children";
    EXPECT_EQ(names.findRow([](const QObject* entry) { return entry->objectName() == "b"; }), 1);
    EXPECT_EQ(names.findRow([](const QObject*) { return false; }), -1);
    EXPECT_EQ(names.entryAt(3), nullptr);
    EXPECT_EQ(names.entryAt(-1), nullptr);
}

TEST(ObjectListModel, RemovedAndReplacedEntriesGoUnlessTakenOut) {
    qtTestApp();
    // A QPointer turns null when its object is destroyed, so these four show deletions without
    // owning anything.
    QPointer<QObject> removed = Named("removed");
    QPointer<QObject> taken = Named("taken");
    QPointer<QObject> later = Named("later");
    QPointer<QObject> kept = Named("kept");
    {
        Names names;
        names.resetEntries({removed, taken, later});
        QSignalSpy rowsGone(&names, &QAbstractItemModel::rowsRemoved);
        names.removeEntry(0);
        EXPECT_TRUE(removed.isNull());
        // With "removed" gone, "taken" has moved up to row 0. The caller owns what takeEntry
        // returns, so the unique_ptr deletes it at the end of the block.
        const std::unique_ptr<QObject> own(names.takeEntry(0));
        EXPECT_EQ(own.get(), taken.data());
        EXPECT_EQ(rowsGone.size(), 2);

        // Only "later" is left in the list here, so it is the one old entry this reset lets go.
        names.resetEntries({kept}, Names::OldEntries::DeleteLater);
        EXPECT_FALSE(later.isNull()) << "until the event loop runs";
        // No event loop runs in this test, so the pending deferred deletion is delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(later.isNull());

        // The spy starts after the second resetEntries, so it counts only what follows: one reset
        // by the end of the swap and one more for the first of the two clears.
        QSignalSpy reset(&names, &QAbstractItemModel::modelReset);
        names.appendEntry(Named("x"));
        names.swapEntries(0, 1);
        EXPECT_EQ(Shown(names), "x,kept");
        EXPECT_EQ(reset.size(), 1);
        names.clearEntries();
        names.clearEntries();
        EXPECT_EQ(reset.size(), 2) << "an empty list is not reset again";
        EXPECT_TRUE(kept.isNull());
        // The old "kept" is already gone, so the pointer is set to a new entry of the same name,
        // which stays in the list until the model is destroyed.
        names.appendEntry(kept = Named("kept"));
    }
    EXPECT_TRUE(kept.isNull()) << "the model's entries go with it";
}

}  // namespace
