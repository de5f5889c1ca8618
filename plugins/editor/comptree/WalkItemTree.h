#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QStandardItem;

namespace Terrix {

enum WalkMode { kBreadthFirst = 1, kDepthFirst = 2 };

// Returns whether to go on.
using ItemVisitor = std::function<bool(QStandardItem*)>;

// Visits the start item and its subtree breadth-first or depth-first (pre-order);
// any other mode or a null start walks nothing.
void WalkItemTree(QStandardItem* start, const ItemVisitor& visitor, int mode);

// Breadth-first counts below the root, the root passed over.
int CountLeadingKind(QStandardItem* root, const QString& nodeType);
int CountLeadingListed(QStandardItem* root, const QStringList& guids);
int PositionOfGuid(QStandardItem* root, const QString& guid);
// The first item below the root, breadth-first, whose GUID is the one given; null when none.
QStandardItem* FindItemByGuid(QStandardItem* root, const QString& guid);

}  // namespace Terrix
