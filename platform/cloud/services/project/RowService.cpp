/*
 * Stores and serves versioned JSON documents, each addressed by project, kind and id. One set of
 * handlers serves all kinds: Register checks the kind in the URL and passes the call on, and the
 * handlers read it again from captures[0]. Project rows are the special case, since their id is
 * also their project id and their reply comes from ProjectRecord. Handlers refuse foreign projects
 * before they read or write rows, while unknown projects pass: reads then find nothing, and upsert
 * creates them.
 */
#include "platform/cloud/services/project/RowService.h"

#include <map>
#include <set>

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/services/project/RowWrite.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// A kind missing here is answered with 404 on every row route. "resource" means documents in the
// rows table, not the uploaded files behind the resource paths.
const std::set<std::string> rowKinds = {"project", "component", "component/bimProperties", "assembly", "resource"};

// A checked row waiting to be written; doc has already lost the server keys.
struct PendingRow
{
    std::string id;
    std::string projectId;
    web::json::value doc;
};

// Checks every document before anything is stored; "" when all are good.
std::string validateRows(const web::json::value& body, const std::string& kind, std::vector<PendingRow>& rows)
{
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto& doc = body.at(i);
        const auto id = TextMember(doc, "id");
        if (!id || id->empty())
            return "row " + std::to_string(i) + " without id";
        // A project row is its own project, so a "projectId" member in its document is ignored.
        const auto projectId = kind == projectKind ? id : TextMember(doc, "projectId");
        if (!projectId || projectId->empty())
            return "row " + std::to_string(i) + " without projectId";
        if (id->size() > maxIdBytes || projectId->size() > maxIdBytes)
            return "row " + std::to_string(i) + " with an id longer than " + std::to_string(maxIdBytes) + " bytes";
        // Server keys are dropped because clients send back whole records they have read; stored
        // copies would go stale next to the table values.
        rows.push_back({*id, *projectId, WithoutServerKeys(doc)});
    }
    return {};
}

// The "projectId" query value, or the refusal when it is missing or foreign.
std::optional<CloudReply> refuseProject(Store& store, const Call& call, std::string& projectId)
{
    // An empty optional means "go on", with projectId filled in. A project that does not exist is
    // not refused, so lists for it come back empty and deletions do nothing.
    projectId = call.target.query.Get("projectId");
    if (projectId.empty())
        return BadRequest("missing projectId");
    if (AccessOf(store, projectId, call.principal) == ProjectAccess::Foreign)
        return NoPermission();
    return std::nullopt;
}

// The body as an array of ids, or the refusal.
std::optional<CloudReply> refuseIdList(const Call& call, std::vector<std::string>& ids)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    // An empty array is accepted and makes the caller do nothing.
    const auto listed = TextArray(body);
    if (!listed)
        return BadRequest("body must be an array of ids");
    ids = *listed;
    return std::nullopt;
}

} // namespace

// Does no access check of its own; callers must have cleared the owner first. An empty result
// means there is no such row.
std::optional<web::json::value> RowReply(ServiceContext& context, const std::string& kind,
                                         const std::string& projectId, const std::string& id)
{
    // Looks at the project table and not at rows, so a project without a stored document is still
    // found; projectId is not used here.
    if (kind == projectKind) {
        const auto project = FindProject(context.store, id);
        if (!project)
            return std::nullopt;
        return ProjectRecord(context.store, *project);
    }
    auto statement = context.store.Prepare("SELECT doc, version FROM rows WHERE project_id = ? AND kind = ? AND id = ?");
    statement.BindAll(projectId, kind, id);
    if (!statement.Step())
        return std::nullopt;
    auto row = ParseStored(statement.Text(0));
    // The version lives in its own column and is written over whatever the stored document says.
    row["version"] = web::json::value::number(statement.Int(1));
    return row;
}

void RowService::Register(Router& router)
{
    const auto route = [&](const char* method, const std::string& op, CloudReply (RowService::*member)(Call&)) {
        // The kind may contain a slash, as in "component/bimProperties", which is why the capture
        // is {kind+}. The handler keeps this, so the service must outlive the router.
        router.Add(method, "/v1.0/service/bp/{kind+}/" + op, Access::Credential, [this, member](Call& call) {
            // Checked once for all routes, so the members can rely on captures[0] being a known
            // kind.
            if (!rowKinds.count(call.captures[0]))
                return Fail(404, "unknown kind");
            return (this->*member)(call);
        });
    };
    route("GET", "find", &RowService::find);
    route("POST", "listByIds", &RowService::listByIds);
    route("POST", "compareVersionList", &RowService::compareVersions);
    route("GET", "idList", &RowService::idList);
    // All three names lead to the same upsert: inserting an existing row updates it, and updating
    // a missing one creates it.
    route("POST", "batchInsert", &RowService::upsert);
    route("POST", "batchUpdate", &RowService::upsert);
    route("POST", "forceInsert", &RowService::upsert);
    // For the kind "project", this route, "delete" and "find" are taken by ProjectService, which
    // is registered earlier.
    route("POST", "deleteByIds", &RowService::deleteByIds);
    route("POST", "delete", &RowService::deleteAll);
}

CloudReply RowService::find(Call& call)
{
    const auto& kind = call.captures[0];
    const auto id = call.target.query.Get("id");
    const auto projectId = kind == projectKind ? id : call.target.query.Get("projectId");
    if (id.empty() || projectId.empty())
        return BadRequest("missing id or projectId");
    if (AccessOf(context_.store, projectId, call.principal) == ProjectAccess::Foreign)
        return NoPermission();
    const auto row = RowReply(context_, kind, projectId, id);
    // A missing row is a success without data, not a 404.
    return row ? Ok(*row) : OkWithoutData();
}

CloudReply RowService::listByIds(Call& call)
{
    const auto& kind = call.captures[0];
    const auto projectId = call.target.query.Get("projectId");
    std::vector<std::string> ids;
    if (const auto refused = refuseIdList(call, ids))
        return *refused;
    if (projectId.empty() && kind != projectKind)
        return BadRequest("missing projectId");
    auto rows = web::json::value::array();
    std::size_t count = 0;
    for (const auto& id : ids) {
        // For projects every id is its own owner, so each one needs its own access check; a single
        // foreign id refuses the whole request.
        const auto& owner = kind == projectKind ? id : projectId;
        if (AccessOf(context_.store, owner, call.principal) == ProjectAccess::Foreign)
            return NoPermission();
        // Ids without a row are left out, so the reply can be shorter than the request and has to
        // be matched by id, not by position.
        if (auto row = RowReply(context_, kind, owner, id))
            rows[count++] = *row;
    }
    return Ok(rows);
}

CloudReply RowService::compareVersions(Call& call)
{
    const auto& kind = call.captures[0];
    web::json::value body;
    if (!call.JsonBody(body) || !body.is_array())
        return BadRequest("body must be an array of {\"id\",\"version\"}");
    std::string projectId;
    if (const auto refused = refuseProject(context_.store, call, projectId))
        return *refused;

    // Loads all versions of the kind at once, which saves a query per entry and also shows the
    // rows the client does not know.
    std::map<std::string, std::int64_t> server;
    auto statement = context_.store.Prepare("SELECT id, version FROM rows WHERE project_id = ? AND kind = ?");
    statement.BindAll(projectId, kind);
    while (statement.Step())
        server[statement.Text(0)] = statement.Int(1);

    // Flag 2 means the server lacks the row, 1 that the server's version is higher, 0 that the
    // client did not list it. With a:3, b:1, c:5 stored and a:2, b:1, d:1 sent, the reply is a:1,
    // d:2, c:0. b gets no entry, since equal versions, like a higher one at the client, need no
    // verdict.
    auto verdicts = web::json::value::array();
    std::size_t count = 0;
    const auto verdict = [&](const std::string& id, int flag) {
        auto entry = web::json::value::object();
        entry["id"] = web::json::value::string(id);
        entry["flag"] = web::json::value::number(flag);
        verdicts[count++] = entry;
    };
    std::set<std::string> listed;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto id = TextMember(body.at(i), "id");
        const auto version = IntegerMember(body.at(i), "version");
        if (!id || !version)
            return BadRequest("entry " + std::to_string(i) + " without id or integer version");
        // Noted before the comparison, so that rows in step with the server are not reported as
        // unlisted below.
        listed.insert(*id);
        const auto found = server.find(*id);
        if (found == server.end())
            verdict(*id, 2);
        else if (found->second > *version)
            verdict(*id, 1);
    }
    for (const auto& [id, version] : server)
        if (!listed.count(id))
            verdict(id, 0);
    return Ok(verdicts);
}

CloudReply RowService::idList(Call& call)
{
    std::string projectId;
    if (const auto refused = refuseProject(context_.store, call, projectId))
        return *refused;
    auto statement = context_.store.Prepare("SELECT id FROM rows WHERE project_id = ? AND kind = ? ORDER BY id");
    statement.BindAll(projectId, call.captures[0]);
    auto ids = web::json::value::array();
    std::size_t count = 0;
    while (statement.Step())
        ids[count++] = web::json::value::string(statement.Text(0));
    return Ok(ids);
}

CloudReply RowService::upsert(Call& call)
{
    const auto& kind = call.captures[0];
    web::json::value body;
    if (!call.JsonBody(body) || !body.is_array())
        return BadRequest("body must be an array of rows");
    // Refused before any row is looked at, which bounds the work and the length of the
    // transaction.
    if (body.size() > maxBatchRows)
        return BadRequest("more than " + std::to_string(maxBatchRows) + " rows");
    std::vector<PendingRow> rows;
    if (const auto problem = validateRows(body, kind, rows); !problem.empty())
        return BadRequest(problem);
    // A set, so that a project with many rows in the batch is checked and touched only once.
    std::set<std::string> projects;
    for (const auto& row : rows)
        projects.insert(row.projectId);
    for (const auto& projectId : projects)
        if (AccessOf(context_.store, projectId, call.principal) == ProjectAccess::Foreign)
            return NoPermission();

    Store& store = context_.store;
    // One time for the whole batch, so the projects and rows written together carry the same date.
    const std::int64_t now = context_.clock.Now();
    Transaction transaction(store);
    // Comes after the access checks, as TouchProject does not check the owner, and before the
    // rows, so that their project exists when they are written.
    for (const auto& projectId : projects)
        TouchProject(store, projectId, call.principal, now);
    auto results = web::json::value::array(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        // Rows are written in request order. An id sent twice is written twice, and both results
        // are reported with the version each write returned.
        const auto written = WriteRow(store, kind, row.projectId, row.id, row.doc, now, call.principal.Name());
        auto result = web::json::value::object();
        result["id"] = web::json::value::string(row.id);
        result["version"] = web::json::value::number(written.version);
        if (written.history)
            result["history"] = web::json::value::number(*written.history);
        results[i] = result;
    }
    transaction.Commit();
    return Ok(results);
}

CloudReply RowService::deleteByIds(Call& call)
{
    std::string projectId;
    std::vector<std::string> ids;
    if (const auto refused = refuseIdList(call, ids))
        return *refused;
    if (const auto refused = refuseProject(context_.store, call, projectId))
        return *refused;
    Transaction transaction(context_.store);
    // Ids without a row are no error, so a repeated deletion succeeds.
    for (const auto& id : ids)
        context_.store.Prepare("DELETE FROM rows WHERE project_id = ? AND kind = ? AND id = ?")
            .BindAll(projectId, call.captures[0], id)
            .Run();
    transaction.Commit();
    return OkWithoutData();
}

CloudReply RowService::deleteAll(Call& call)
{
    std::string projectId;
    if (const auto refused = refuseProject(context_.store, call, projectId))
        return *refused;
    // A single statement is atomic by itself, so no transaction is opened. The project's other
    // kinds and its project record stay.
    context_.store.Prepare("DELETE FROM rows WHERE project_id = ? AND kind = ?")
        .BindAll(projectId, call.captures[0])
        .Run();
    return OkWithoutData();
}

} // namespace LocalCloud
