/*
 * Ties each undo step to its receiver by returning the reflection name under which that receiver's
 * factory is registered; both sides read the same constants, so a name changed in the header stays
 * in step on both.
 */
#include "plugins/editor/comptree/UndoMementos.h"

namespace Terrix {

QString CAddQxsyCompMemento::GetReceiverName() { return QString::fromLatin1(kAddFlattenReceiverName); }
QString CDelQxsyCompMemento::GetReceiverName() { return QString::fromLatin1(kDelFlattenReceiverName); }
QString CAddTerHoleCompMemento::GetReceiverName() { return QString::fromLatin1(kAddTerHoleReceiverName); }
QString CDelTerHoleCompMemento::GetReceiverName() { return QString::fromLatin1(kDelTerHoleReceiverName); }
QString CDragMemento::GetReceiverName() { return QString::fromLatin1(kDragReceiverName); }
QString CGroupMemento::GetReceiverName() { return QString::fromLatin1(kGroupReceiverName); }
QString CSplitMemento::GetReceiverName() { return QString::fromLatin1(kSplitGroupReceiverName); }

}  // namespace Terrix
