// Placeholders until the tree edits and the recorder's removals are merged.
#include "plugins/editor/comptree/CCompMgr.h"

namespace Terrix {

void CCompMgr::dragSelections(const QModelIndex&) {}
void CCompMgr::copySelections() {}
void CCompMgr::groupSelections() {}
void CCompMgr::groupSplitSelections() {}
void CCompMgr::removeCompItems(const QStringList&) {}
void CCompMgr::restoreCompItems(const QStringList&) {}

}  // namespace Terrix
