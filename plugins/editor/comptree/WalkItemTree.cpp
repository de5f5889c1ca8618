/*
 * Walks an item subtree without recursion and builds the counts and the GUID search on that one
 * walk. The visitor's answer steers it: false ends the whole walk, not just the branch. Counting
 * stops at the first item that fails its test, so the results are lengths of a leading run, not
 * totals.
 */
#include "plugins/editor/comptree/WalkItemTree.h"

#include <QStandardItem>

#include <deque>

#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemMap.h"

namespace Terrix {

void WalkItemTree(QStandardItem* start, const ItemVisitor& visitor, int mode) {
    if (!start || (mode != kBreadthFirst && mode != kDepthFirst)) return;
    std::deque<QStandardItem*> queue{start};
    while (!queue.empty()) {
        QStandardItem* item = queue.front();
        queue.pop_front();
        if (!visitor(item)) return;
        // Children are read after the visit, so the visitor may change them, but it must not
        // delete its item or ones already queued.
        const int rows = item->rowCount();
        if (mode == kBreadthFirst) {
            for (int row = 0; row < rows; ++row)
                if (QStandardItem* child = item->child(row)) queue.push_back(child);
        } else {
            // Pushed last to first, so that row 0 ends up at the front and its subtree is walked
            // before row 1.
            for (int row = rows - 1; row >= 0; --row)
                if (QStandardItem* child = item->child(row)) queue.push_front(child);
        }
    }
}

namespace {

// Counts the items below the root, breadth-first, while the test holds.
int CountWhile(QStandardItem* root, const std::function<bool(QStandardItem*)>& holds) {
    int count = 0;
    WalkItemTree(root, [&](QStandardItem* item) {
        if (item == root) return true;
        if (!holds(item)) return false;
        ++count;
        return true;
    }, kBreadthFirst);
    return count;
}

}  // namespace

int CountLeadingKind(QStandardItem* root, const QString& nodeType) {
    return CountWhile(root, [&](QStandardItem* item) { return GetItemMapValue(item, ItemKey::kNodeType) == nodeType; });
}

int CountLeadingListed(QStandardItem* root, const QStringList& guids) {
    return CountWhile(root, [&](QStandardItem* item) { return guids.contains(GetItemMapValue(item, ItemKey::kGuid)); });
}

// With items A, B and C in walk order, B gives 1; a GUID that is not found gives 3, the count of
// all items.
int PositionOfGuid(QStandardItem* root, const QString& guid) {
    return CountWhile(root, [&](QStandardItem* item) { return GetItemMapValue(item, ItemKey::kGuid) != guid; });
}

QStandardItem* FindItemByGuid(QStandardItem* root, const QString& guid) {
    QStandardItem* found = nullptr;
    WalkItemTree(root, [&](QStandardItem* item) {
        if (item == root || GetItemMapValue(item, ItemKey::kGuid) != guid) return true;
        found = item;
        return false;
    }, kBreadthFirst);
    return found;
}

}  // namespace Terrix
