#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/db/store/datastore/detail/StoreSql.h"
#include "core/tool/util/CZKTLJson.h"

// What the store takes from the service's row replies.
namespace ZKSmartDB::detail {

// The stored form of a server row: Guid from "id", Info without "version"
// and the server-only keys, Ver from "version" (0 when it is no integer),
// Flag 0. None for a row without a text "id".
std::optional<SStoredRow> StoredRowOf(const ZKSmartTool::CZKTLJson& serverRow);

// Row ids of a version-comparison reply by verdict, in reply order: "flag" 0
// to insert, 1 to update, anything else to delete. Elements without a text
// "id" are left out.
struct SVerdicts
{
    std::vector<std::wstring> inserts;
    std::vector<std::wstring> updates;
    std::vector<std::wstring> deletes;
};
SVerdicts SplitVerdicts(const ZKSmartTool::CZKTLJson& reply);

}  // namespace ZKSmartDB::detail
