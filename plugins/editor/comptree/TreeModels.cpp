/*
 * Fixes the search key once at construction, so the four models differ only in type and follow one
 * search rule.
 */
#include "plugins/editor/comptree/TreeModels.h"

#include "plugins/editor/comptree/CompTreeKeys.h"

namespace Terrix {

CCompTreeModel::CCompTreeModel() { setSearchKey(ItemKey::kName); }
CGisTreeModel::CGisTreeModel() { setSearchKey(ItemKey::kName); }
CBimTreeModel::CBimTreeModel() { setSearchKey(ItemKey::kName); }
CSubCompTreeModel::CSubCompTreeModel() { setSearchKey(ItemKey::kName); }

}  // namespace Terrix
