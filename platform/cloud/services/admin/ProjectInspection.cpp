/*
 * Builds one JSON snapshot of a project from the store. InspectProject looks up the project
 * record, then calls one helper for each section and puts the results under fixed keys. Each
 * helper runs its own query by project id and returns an empty container when nothing matches. The
 * code only reads, and the SQL sorts its rows so that two snapshots of the same data can be
 * compared.
 */
#include "platform/cloud/services/admin/ProjectInspection.h"

#include "platform/cloud/conversion/Conversions.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

web::json::value rowsByKind(Store& store, const std::string& projectId)
{
    auto rows = web::json::value::object();
    auto statement = store.Prepare("SELECT kind, id, version FROM rows WHERE project_id = ? ORDER BY kind, id");
    statement.BindAll(projectId);
    while (statement.Step()) {
        // Indexing an object by a new key inserts a null value, so null marks the first row of a
        // kind and is turned into an array below. The reference is taken again for each row
        // because adding a key can move the values already held.
        auto& list = rows[statement.Text(0)];
        if (list.is_null())
            list = web::json::value::array();
        auto row = web::json::value::object();
        row["id"] = web::json::value::string(statement.Text(1));
        row["version"] = web::json::value::number(statement.Int(2));
        // Indexing an array at its own size grows it by one, which is how the helpers here append.
        list[list.size()] = row;
    }
    return rows;
}

web::json::value resources(Store& store, const std::string& projectId)
{
    auto list = web::json::value::array();
    auto statement =
        store.Prepare("SELECT path, md5, size, recorded FROM resources WHERE project_id = ? ORDER BY path");
    statement.BindAll(projectId);
    while (statement.Step()) {
        auto resource = web::json::value::object();
        resource["path"] = web::json::value::string(statement.Text(0));
        resource["md5"] = web::json::value::string(statement.Text(1));
        resource["size"] = web::json::value::number(statement.Int(2));
        // The column may be NULL, which is reported as false just like 0.
        resource["recorded"] = web::json::value::boolean(!statement.IsNull(3) && statement.Int(3) != 0);
        list[list.size()] = resource;
    }
    return list;
}

web::json::value storeFiles(Store& store, const std::string& projectId)
{
    auto list = web::json::value::array();
    // The LEFT JOIN keeps store files that have no extraction row, and COALESCE replaces their
    // NULL state and error before these are read as text. The two IS NOT NULL columns come back as
    // 0 or 1, so the object ids themselves stay out of the snapshot.
    auto statement = store.Prepare(
        "SELECT f.type, f.object_id IS NOT NULL, f.pending_object_id IS NOT NULL, COALESCE(e.state, ''), "
        "COALESCE(e.error, '') FROM store_files f LEFT JOIN extractions e ON e.project_id = f.project_id AND "
        "e.type = f.type WHERE f.project_id = ? ORDER BY f.type");
    statement.BindAll(projectId);
    while (statement.Step()) {
        auto file = web::json::value::object();
        file["type"] = web::json::value::string(statement.Text(0));
        file["stored"] = web::json::value::boolean(statement.Int(1) != 0);
        file["pending"] = web::json::value::boolean(statement.Int(2) != 0);
        file["extraction"] = web::json::value::string(statement.Text(3));
        file["error"] = web::json::value::string(statement.Text(4));
        list[list.size()] = file;
    }
    return list;
}

web::json::value conversions(Store& store, const std::string& projectId)
{
    auto list = web::json::value::array();
    // Names four states, so finished and failed conversions are listed beside those queued or
    // running. The entries keep the order in which OfProject returns them.
    for (const auto& conversion : Conversions::OfProject(
             store, projectId, std::nullopt, {conversionQueued, conversionRunning, conversionDone, conversionFailed})) {
        auto entry = web::json::value::object();
        entry["id"] = web::json::value::string(conversion.id);
        entry["name"] = web::json::value::string(conversion.name);
        entry["status"] = web::json::value::string(conversion.status);
        entry["progress"] = web::json::value::number(conversion.progress);
        entry["error"] = web::json::value::string(conversion.error);
        entry["modelProjectId"] = web::json::value::string(conversion.modelProjectId);
        entry["replaced"] = web::json::value::boolean(conversion.replaced);
        list[list.size()] = entry;
    }
    return list;
}

} // namespace

web::json::value InspectProject(Store& store, const std::string& projectId)
{
    auto inspection = web::json::value::object();
    const auto project = FindProject(store, projectId);
    // The optional is dereferenced only when a project was found. The other sections are queried
    // by id either way, so rows left behind by a project without a record still show up.
    inspection["project"] = project ? ProjectRecord(store, *project) : web::json::value::null();
    inspection["rows"] = rowsByKind(store, projectId);
    inspection["resources"] = resources(store, projectId);
    inspection["storeFiles"] = storeFiles(store, projectId);
    inspection["conversions"] = conversions(store, projectId);
    return inspection;
}

} // namespace LocalCloud
