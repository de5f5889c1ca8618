#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/tool/util/CZKTLDbTable.h"
#include "core/tool/util/Status.h"

// Statements of the project store over one open table connection. Table and
// column names are the store's own; every value is bound. A failure carries
// the reason the table layer gives.
namespace ZKSmartDB::detail {

using ZKSmartDatabase::CZKTLDbTable;
using ZKSmartTool::Result;
using ZKSmartTool::Status;

// One row of a row table as stored.
struct SStoredRow
{
    std::string guid;
    std::string info;
    int ver = 0;
    int flag = 0;
};

std::string IntText(int value);
// Whether the database of the schema ("main", or the name it is attached as) lists the table.
Result<bool> IsTableListed(CZKTLDbTable& db, const std::string& table, const std::string& schema = "main");
// The integrity check of the schema's database: success for a sound file,
// else the first fault sqlite names. Unlike the quick check it also finds
// pages that moved between tables, by the indexes that no longer match.
Status IntegrityCheck(CZKTLDbTable& db, const std::string& schema = "main");
// Makes the schema's database keep a rollback journal, under which sqlite
// commits the databases of one connection together (in WAL mode it commits
// each database alone).
Status UseRollbackJournal(CZKTLDbTable& db, const std::string& schema);
// The user version of the main database, which the store uses as a mark of its own.
Result<int> ReadUserVersion(CZKTLDbTable& db);
Status WriteUserVersion(CZKTLDbTable& db, int version);
// Runs a statement with its values bound in order.
Status Run(CZKTLDbTable& db, const std::string& sql, const std::vector<std::string>& values = {});
// The rows of a row table matching "WHERE <condition>" (empty: all rows) with
// the values bound, in table order.
Status SelectRows(CZKTLDbTable& db, const std::string& table, const std::string& condition,
                  const std::vector<std::string>& values, std::vector<SStoredRow>& rows);
// The Info texts alone of the same rows, in the same order.
Status SelectRowInfos(CZKTLDbTable& db, const std::string& table, const std::string& condition,
                      const std::vector<std::string>& values, std::vector<std::string>& infos);
// Whether a row has the value in the column.
Result<bool> HasRow(CZKTLDbTable& db, const std::string& table, const std::string& column, const std::string& value);
// The flag of the row with the GUID, none when there is no such row.
Result<std::optional<int>> ReadFlag(CZKTLDbTable& db, const std::string& table, const std::string& guid);
// Prepares one insert of rows (Guid, Info, Ver, Flag) into the table and posts them.
Status InsertRows(CZKTLDbTable& db, const std::vector<SStoredRow>& rows);
// The same for rows made by rowAt(0) ... rowAt(count - 1), each just before it
// is posted, so that one row's texts are held at a time and not all of them.
Status InsertMadeRows(CZKTLDbTable& db, std::size_t count, const std::function<SStoredRow(std::size_t)>& rowAt);
// Runs one statement, prepared once, for every item, with the texts
// valuesOf(item) gives bound in order; nothing for no items.
template <typename Items, typename ValuesOf>
Status RunForEach(CZKTLDbTable& db, const std::string& sql, const Items& items, ValuesOf valuesOf)
{
    if (items.empty())
        return Status();
    if (!db.BeginExecute(sql))
        return db.LastStatus();
    for (const auto& item : items) {
        if (!db.PostExecute(valuesOf(item))) {
            const Status failed = db.LastStatus();
            db.EndExecute();
            return failed;
        }
    }
    db.EndExecute();
    return db.LastStatus();
}
// Runs the work (returning Status) inside a transaction, rolled back when it fails.
template <typename Work>
Status InTransaction(CZKTLDbTable& db, Work work)
{
    if (!db.BeginTransaction())
        return db.LastStatus();
    Status done = work();
    if (done && db.CommitTransaction())
        return done;
    if (done)
        done = db.LastStatus();
    db.RollbackTransaction();
    return done;
}

}  // namespace ZKSmartDB::detail
