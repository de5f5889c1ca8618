#pragma once

// The folder tree of imported components: one ordered key per component,
// "name$@order" per level, each level followed by U+260E, and the JSON tree
// built from the keys.
#include <set>
#include <string>

#include "core/tool/util/CZKTLJson.h"
#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartDB {

inline constexpr wchar_t kDirSeparator = L'\u260E';

// The component's folder path: the levels of its "部位层级" value when it
// has one, else floor, specialty, main type, sub type and name; the empty
// levels left out, every level followed by the separator.
std::wstring GetCompDir(const ZKSmartZkg::SZKLGZkgComp& comp);
// The component's ordered key (name levels with their orders, the name last with 4294967295).
std::wstring MakeCompDirKey(const ZKSmartZkg::SZKLGZkgComp& comp);
// Adds "children" to `tree` from the keys: siblings ordered by (order, name),
// each {"name", "dir", "isLeaf", "children" when it has some}.
void AddDirTreeChildren(const std::set<std::wstring>& keys, ZKSmartTool::CZKTLJson& tree);

}  // namespace ZKSmartDB
