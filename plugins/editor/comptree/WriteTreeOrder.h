#pragma once

#include <QSet>

class QStandardItem;

namespace Terrix {

using ItemSet = QSet<QStandardItem*>;

// Writes the tree back into the components: rows into "UiOrder", members into
// "PA_Children", folders into dummy parents, groups into group ids; three passes
// over the order-and-members, order-and-parent and membership sets.
void WriteTreeOrder(const ItemSet& orderAndMembers, const ItemSet& orderAndParent, const ItemSet& membership);

}  // namespace Terrix
