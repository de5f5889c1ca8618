/*
 * Turns JSON replies of the service into what the local store works with: rows ready to insert,
 * and ids sorted by what has to happen to them.
 */
#include "core/db/store/datastore/detail/ServerRows.h"

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB::detail {

using ZKSmartTool::CZKTLJson;

std::optional<SStoredRow> StoredRowOf(const CZKTLJson& serverRow)
{
    if (!serverRow.IsObject() || !serverRow[L"id"].IsString() || serverRow[L"id"].AsStr().empty())
        return std::nullopt;
    CZKTLJson row = serverRow;
    CZKDBDataStore::StripServerKeys(row);
    const CZKTLJson& constRow = row;
    // Taken before the key is removed below, or else it would be 0 for any row.
    // {"id":"a","version":7} gives guid "a", ver 7 and an info text without "version".
    const int version = constRow[L"version"].IsInt() ? constRow[L"version"].AsInt() : 0;
    row.RemoveByObjKey(L"version");
    return SStoredRow{CZKTLStrTool::CvtWStrToUtf8(constRow[L"id"].AsStr()),
                      CZKTLStrTool::CvtWStrToUtf8(row.Serialize()), version, 0};
}

SVerdicts SplitVerdicts(const CZKTLJson& reply)
{
    SVerdicts verdicts;
    for (unsigned long long i = 0; i < reply.GetArySize(); ++i) {
        const CZKTLJson element = reply[i];
        if (!element[L"id"].IsString())
            continue;
        const std::wstring id = element[L"id"].AsStr();
        // An element with flag 1 goes to updates; 2 or -1 both go to deletes.
        const int flag = element[L"flag"].AsInt();
        (flag == 0 ? verdicts.inserts : flag == 1 ? verdicts.updates : verdicts.deletes).push_back(id);
    }
    return verdicts;
}

}  // namespace ZKSmartDB::detail
