/*
 * Three Init methods fill the maps that the lookups read, so each has to run before the lookup
 * that depends on it. A kind number leads to a table name, and that name, not the number, is the
 * key to the create statement. The row tables share one column layout, while the resource table
 * has its own.
 */
#include "core/db/store/datastore/CZKDBStoreKinds.h"

#include "core/db/store/datastore/detail/StoreText.h"

namespace ZKSmartDB {

using detail::resTable;

void CZKDBStoreKinds::InitCreateSql()
{
    for (const char* table : {"zkdb_proj", "zkdb_comp", "zkdb_bimprop", "zkdb_ass"})
        m_createSql[table] = MakeRowTableSql(table);
    // With Path as the primary key, a resource path holds one row and so one flag at a time.
    m_createSql[resTable] = std::string("CREATE TABLE IF NOT EXISTS ") + resTable +
                            "('Path' TEXT PRIMARY KEY," + "'Md5' VARCHAR(50)," + "'Flag' INT NOT NULL)";
}

void CZKDBStoreKinds::InitTableNames()
{
    m_tableNames = {{KIND_PROJ, "zkdb_proj"},
                    {KIND_COMP, "zkdb_comp"},
                    {KIND_BIMPROP, "zkdb_bimprop"},
                    {KIND_ASS, "zkdb_ass"},
                    {KIND_RES, resTable}};
}

void CZKDBStoreKinds::InitServerKinds()
{
    m_serverKinds = {{KIND_PROJ, L"project"},
                     {KIND_COMP, L"component"},
                     {KIND_BIMPROP, L"component/bimProperties"},
                     {KIND_ASS, L"assembly"},
                     {KIND_RES, L"resource"}};
}

bool CZKDBStoreKinds::IsValidKind(int kind) { return kind >= KIND_PROJ && kind <= KIND_RES; }

std::string CZKDBStoreKinds::MakeRowTableSql(const std::string& tableName)
{
    return "CREATE TABLE IF NOT EXISTS " + tableName + "('Guid' VARCHAR(50) PRIMARY KEY," + "'Info' TEXT NOT NULL," +
           "'Ver' INT NOT NULL," + "'Flag' INT NOT NULL)";
}

std::string CZKDBStoreKinds::GetTableName(int kind) const
{
    const auto found = m_tableNames.find(kind);
    // Before InitTableNames has run, even KIND_PROJ gives an empty name, and SQL built from it
    // would name no table.
    return found == m_tableNames.end() ? std::string() : found->second;
}

std::wstring CZKDBStoreKinds::GetServerKind(int kind) const
{
    const auto found = m_serverKinds.find(kind);
    return found == m_serverKinds.end() ? std::wstring() : found->second;
}

}  // namespace ZKSmartDB
