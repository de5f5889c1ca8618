#pragma once

#include <map>
#include <string>

#include "core/db/store/datastore/CZKDBDataStore.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartDB::testing {

using Json = ZKSmartTool::CZKTLJson;
using Guid = ZKSmartFormat::SZKFTGuid;

struct RawRow
{
    std::string info;
    int ver = 0;
    int flag = 0;
};

Guid NewGuid();
std::wstring Text(const Guid& guid);
// {"id", "projectId", "name"}: a row document of the project.
Json RowDoc(const std::wstring& id, const Guid& proj, const std::wstring& name);
// {"id", "type", "name", "dataVersion"}: the project document.
Json ProjDoc(const Guid& proj, const std::wstring& type = L"CIM");
// Every row of a row table by GUID, as stored; empty when the file or table is missing.
std::map<std::string, RawRow> RawRows(const std::string& storePath, const std::string& table);
// Sets Ver and Flag of a row directly.
void SetRawRow(const std::string& storePath, const std::string& table, const std::string& guid, int ver, int flag);
bool HasTable(const std::string& storePath, const std::string& table);
// Rows created locally: the project row and `count` rows of the kind named "<prefix><i>".
std::vector<std::wstring> CreateRows(CZKDBDataStore& store, int kind, int count, const std::wstring& prefix);
// A change set of one kind and operation.
SZKDBChangeSet ChangeOf(int kind, int operation, const std::vector<Json>& docs);

}  // namespace ZKSmartDB::testing
