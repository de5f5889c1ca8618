/*
 * Writes one row of a project's store and, when the row is the project's own record, keeps the
 * projects table and the history in step with it. The version is taken first, so the row and its
 * history entry carry the same number. Nothing here opens a transaction, so a failure halfway is
 * undone only by the caller's.
 */
#include "platform/cloud/services/project/RowWrite.h"

#include "platform/cloud/JsonFields.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

void mirrorProjectRow(Store& store, const std::string& id, const web::json::value& doc)
{
    const auto type = TextMember(doc, "type");
    const auto name = TextMember(doc, "name");
    // When TextMember gives nothing, null is bound and COALESCE keeps the old column: a document
    // with only a name leaves the type as it was.
    store.Prepare("UPDATE projects SET type = COALESCE(?, type), name = COALESCE(?, name) WHERE id = ?")
        .BindAll(type ? SqlValue(*type) : SqlValue(nullptr), name ? SqlValue(*name) : SqlValue(nullptr), id)
        .Run();
}

std::int64_t addHistory(Store& store, const std::string& projectId, std::int64_t version, std::int64_t now,
                        const std::string& by)
{
    auto statement =
        store.Prepare("INSERT INTO history(project_id, version, at, by_name) VALUES(?, ?, ?, ?) RETURNING id");
    statement.BindAll(projectId, version, now, by);
    statement.Step();
    // The id is copied out while the statement still stands on the returned row, before Run.
    const std::int64_t id = statement.Int(0);
    statement.Run();
    return id;
}

} // namespace

web::json::value WithoutServerKeys(const web::json::value& doc)
{
    auto stored = web::json::value::object();
    for (const auto& [name, value] : doc.as_object())
        if (!IsServerKey(name))
            stored[name] = value;
    return stored;
}

WrittenRow WriteRow(Store& store, const std::string& kind, const std::string& projectId, const std::string& id,
                    const web::json::value& doc, std::int64_t now, const std::string& by)
{
    WrittenRow written;
    written.version = store.NextVersion();
    store
        .Prepare("INSERT INTO rows(project_id, kind, id, doc, version, updated) VALUES(?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT(project_id, kind, id) DO UPDATE SET doc = excluded.doc, "
                 "version = excluded.version, updated = excluded.updated")
        .BindAll(projectId, kind, id, doc.serialize(), written.version, now)
        .Run();
    // The id of a project row is the project's own id, so id goes to both calls.
    if (kind == projectKind) {
        mirrorProjectRow(store, id, doc);
        written.history = addHistory(store, id, written.version, now, by);
    }
    return written;
}

} // namespace LocalCloud
