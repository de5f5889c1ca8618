#pragma once

// The store's kinds of rows: the table each is kept in, the statement that
// makes that table, and the word the cloud project service names it by.
#include <map>
#include <string>

namespace ZKSmartDB {

// Kinds of store rows: the table, store file and server word each selects.
enum EZKDBStoreKind
{
    KIND_PROJ = 0,
    KIND_COMP = 1,
    KIND_BIMPROP = 2,
    KIND_ASS = 3,
    KIND_RES = 4,
};

class CZKDBStoreKinds
{
public:
    void InitCreateSql();
    void InitTableNames();
    void InitServerKinds();

    static bool IsValidKind(int kind);
    static std::string MakeRowTableSql(const std::string& tableName);
    // Empty for a kind that is not one.
    std::string GetTableName(int kind) const;
    std::wstring GetServerKind(int kind) const;
    // The statement that makes the table; the table is one of the kinds'.
    const std::string& GetCreateSql(const std::string& table) const { return m_createSql.at(table); }

private:
    std::map<std::string, std::string> m_createSql;
    std::map<int, std::string> m_tableNames;
    std::map<int, std::wstring> m_serverKinds;
};

}  // namespace ZKSmartDB
