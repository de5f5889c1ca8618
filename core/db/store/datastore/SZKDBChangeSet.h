#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/tool/util/CZKTLJson.h"

namespace ZKSmartDB {

// Row operations of a change set and the row flags they leave.
enum EZKDBRowOper
{
    ROW_CREATED = 1,
    ROW_CHANGED = 2,
    ROW_REMOVED = 3,
};

// What one save writes into a project's store: row documents (each with its
// GUID text in "id") by operation for kinds 0 to 3, and resource paths with
// their MD5 by resource flag (1 upload, 3 delete).
struct SZKDBChangeSet
{
    using RowChangeMap = std::map<int, std::vector<ZKSmartTool::CZKTLJson>>;
    using ResChangeMap = std::map<int, std::vector<std::pair<std::wstring, std::wstring>>>;

    RowChangeMap projRows;
    RowChangeMap compRows;
    RowChangeMap bimPropRows;
    RowChangeMap assRows;
    ResChangeMap resRows;
};

}  // namespace ZKSmartDB
