/*
 * Serves the project calls: lookup and listing, size and name changes, upload status, child
 * assignments, deletion, and links to web pages. The handlers check their input first, then that
 * the project does not belong to another enterprise, and only then write. Changes that span
 * several statements run in a transaction. Heartbeats written by one handler are what the upload
 * status handler later reads, together with running extractions and the project's existence. Page
 * links carry a short-lived ticket issued for the caller and that page.
 */
#include "platform/cloud/services/project/ProjectService.h"

#include <cpprest/base_uri.h>

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/conversion/VxmRunner.h"
#include "platform/cloud/services/account/Credentials.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/services/project/WebService.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// Lifetime of the tickets in dashboard and preview links: five minutes.
constexpr std::int64_t ticketSeconds = 300;

// Version and update date come from the full record, the rest from the project itself. The at()
// calls throw when a field is missing, so ProjectRecord has to supply both.
web::json::value projectSummary(Store& store, const ProjectInfo& project)
{
    const auto record = ProjectRecord(store, project);
    auto summary = web::json::value::object();
    summary["id"] = web::json::value::string(project.id);
    summary["name"] = web::json::value::string(project.name);
    summary["type"] = web::json::value::string(project.type);
    summary["version"] = record.at("version");
    summary["updateDate"] = record.at("updateDate");
    summary["size"] = web::json::value::number(project.size);
    return summary;
}

// The refusal when the project belongs to another enterprise.
std::optional<CloudReply> refuseForeign(Store& store, const std::string& id, const Principal& principal)
{
    // An absent project passes. Callers that need the project to exist call AccessOf themselves
    // and handle Absent.
    if (AccessOf(store, id, principal) == ProjectAccess::Foreign)
        return NoPermission();
    return std::nullopt;
}

} // namespace

void ProjectService::Register(Router& router)
{
    // Binds a handler by member pointer under the common path prefix. The two list routes are
    // added by hand because their handler takes a second argument.
    const auto add = [&](const char* method, const std::string& path, CloudReply (ProjectService::*member)(Call&)) {
        router.Add(method, "/v1.0/service/bp/" + path, Access::Credential,
                   [this, member](Call& call) { return (this->*member)(call); });
    };
    add("GET", "project/find", &ProjectService::find);
    router.Add("GET", "/v1.0/service/bp/project/list", Access::Credential,
               [this](Call& call) { return list(call, false); });
    router.Add("GET", "/v1.0/service/bp/project/getUserOwnProjectList", Access::Credential,
               [this](Call& call) { return list(call, true); });
    add("GET", "component/getStaticModIdsByProjectId", &ProjectService::staticModelIds);
    add("GET", "project/getUploadStatusById", &ProjectService::uploadStatus);
    add("POST", "project/setSize", &ProjectService::setSize);
    add("POST", "project/heartbeat", &ProjectService::heartbeat);
    add("POST", "project/delete", &ProjectService::deleteOne);
    add("POST", "project/deleteByIds", &ProjectService::deleteMany);
    add("POST", "projectassign/save", &ProjectService::saveAssign);
    add("POST", "projectassign/delete", &ProjectService::deleteAssign);
    add("GET", "project/dashboardLoginUrl", &ProjectService::dashboardUrl);
    add("GET", "project/webPreviewUrl", &ProjectService::previewUrl);
    add("POST", "project/setProjectName", &ProjectService::rename);
}

// An unknown id is answered as a success without data, while a project of another enterprise is
// refused.
CloudReply ProjectService::find(Call& call)
{
    const auto id = call.target.query.Get("id");
    if (id.empty())
        return BadRequest("missing id");
    const auto project = FindProject(context_.store, id);
    if (!project)
        return OkWithoutData();
    if (project->enterpriseId != call.principal.enterpriseId)
        return NoPermission();
    return Ok(ProjectRecord(context_.store, *project));
}

CloudReply ProjectService::list(Call& call, bool ownOnly)
{
    const auto type = call.target.query.Get("type");
    // Each optional filter is switched off by its first placeholder: an empty type matches all
    // types, and a flag of 0 matches all creators. That is why the type is bound twice, and why
    // the bind order must follow the placeholders.
    auto statement = context_.store.Prepare(
        "SELECT id FROM projects WHERE enterprise_id = ? AND (? = '' OR type = ?) AND (? = 0 OR created_by = ?) "
        "ORDER BY id");
    statement.BindAll(call.principal.enterpriseId, type, type, std::int64_t(ownOnly ? 1 : 0), call.principal.userId);
    std::vector<std::string> ids;
    while (statement.Step())
        ids.push_back(statement.Text(0));
    auto projects = web::json::value::array();
    std::size_t count = 0;
    // The counter moves only when a project is found, so an id that no longer resolves leaves no
    // gap in the array.
    for (const auto& id : ids)
        if (const auto project = FindProject(context_.store, id))
            projects[count++] = projectSummary(context_.store, *project);
    return Ok(projects);
}

// Collects the ids of the project's children and keeps those of a model type. An unknown project
// yields an empty array, not an error.
CloudReply ProjectService::staticModelIds(Call& call)
{
    const auto id = call.target.query.Get("projectId");
    if (id.empty())
        return BadRequest("missing projectId");
    const auto project = FindProject(context_.store, id);
    if (!project)
        return Ok(web::json::value::array());
    if (project->enterpriseId != call.principal.enterpriseId)
        return NoPermission();
    const auto record = ProjectRecord(context_.store, *project);
    std::vector<std::string> children;
    for (const auto& child : record.at("assignProjList").as_array())
        children.push_back(child.at("id").as_string());
    // The record's "assignProj" array is a fallback, read only when the assigned list is empty.
    // Its entries are less strictly shaped: one without a text "id" is skipped, whereas the loop
    // above throws on it.
    if (children.empty() && record.has_field("assignProj") && record.at("assignProj").is_array())
        for (const auto& child : record.at("assignProj").as_array())
            if (const auto childId = TextMember(child, "id"))
                children.push_back(*childId);
    auto ids = web::json::value::array();
    std::size_t count = 0;
    for (const auto& child : children) {
        const auto childProject = FindProject(context_.store, child);
        // Children of another enterprise are dropped silently. A child without a project is not
        // dropped here; it goes on to the type check with an empty type.
        if (childProject && childProject->enterpriseId != call.principal.enterpriseId)
            continue;
        if (IsModelProjectType(childProject ? childProject->type : std::string()))
            ids[count++] = web::json::value::string(child);
    }
    return Ok(ids);
}

// The order of the checks sets the answer. A running extraction gives "3" whatever the heartbeat
// says; then a heartbeat of "0" or "-1" decides; a heartbeat of "1", or none, falls through to
// whether the project exists, "1" if so and "2" if not.
CloudReply ProjectService::uploadStatus(Call& call)
{
    const auto id = call.target.query.Get("id");
    if (id.empty())
        return BadRequest("missing id");
    if (const auto refused = refuseForeign(context_.store, id, call.principal))
        return *refused;
    auto extracting = context_.store.Prepare("SELECT 1 FROM extractions WHERE project_id = ? AND state = '0'");
    extracting.BindAll(id);
    if (extracting.Step())
        return Ok(web::json::value::string("3"));
    auto beat = context_.store.Prepare("SELECT status, at FROM upload_status WHERE project_id = ? AND enterprise_id = ?");
    beat.BindAll(id, call.principal.enterpriseId);
    if (beat.Step()) {
        const auto status = beat.Text(0);
        // A heartbeat counts as stale from the limit on: one at 1000 with a limit of 60 seconds is
        // stale at 1060, and its "0" is then reported as "-1".
        const bool stale = beat.Int(1) + context_.config.Get().staleUploadSeconds <= context_.clock.Now();
        if (status == "0")
            return Ok(web::json::value::string(stale ? "-1" : "0"));
        if (status == "-1")
            return Ok(web::json::value::string("-1"));
    }
    return Ok(web::json::value::string(FindProject(context_.store, id) ? "1" : "2"));
}

CloudReply ProjectService::setSize(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto id = TextMember(body, "id");
    const auto size = IntegerMember(body, "size");
    if (!id || id->empty() || !size)
        return BadRequest("needs \"id\" (text) and \"size\" (integer)");
    // Unlike the status and delete calls, this one needs an existing project, so Foreign and
    // Absent are told apart.
    const auto access = AccessOf(context_.store, *id, call.principal);
    if (access == ProjectAccess::Foreign)
        return NoPermission();
    if (access == ProjectAccess::Absent)
        return NotFound("project", *id);
    context_.store.Prepare("UPDATE projects SET size = ? WHERE id = ?").BindAll(*size, *id).Run();
    return OkWithoutData();
}

// Records the client's upload state for uploadStatus to read. The project need not exist yet,
// because an upload may report before its project is created.
CloudReply ProjectService::heartbeat(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto id = TextMember(body, "id");
    const auto type = TextMember(body, "type");
    const auto status = TextMember(body, "uploadStatus");
    if (!id || id->empty() || !type || !status)
        return BadRequest("needs \"id\", \"type\" and \"uploadStatus\" (texts)");
    if (*status != "0" && *status != "1" && *status != "-1")
        return BadRequest("uploadStatus must be \"0\", \"1\" or \"-1\"");
    if (const auto refused = refuseForeign(context_.store, *id, call.principal))
        return *refused;
    // One row is kept per project and enterprise, and a repeated heartbeat overwrites it. The time
    // is this service's clock, the same one the staleness check uses, so the client's clock does
    // not matter.
    context_.store
        .Prepare("INSERT INTO upload_status(project_id, enterprise_id, status, type, at) VALUES(?, ?, ?, ?, ?) "
                 "ON CONFLICT(project_id, enterprise_id) DO UPDATE SET status = excluded.status, "
                 "type = excluded.type, at = excluded.at")
        .BindAll(*id, call.principal.enterpriseId, *status, *type, context_.clock.Now())
        .Run();
    return OkWithoutData();
}

// Deleting a project that does not exist is not refused, so a repeated delete also succeeds.
CloudReply ProjectService::deleteOne(Call& call)
{
    // The project kind's row route names the project "projectId".
    auto id = call.target.query.Get("id");
    if (id.empty())
        id = call.target.query.Get("projectId");
    if (id.empty())
        return BadRequest("missing id");
    if (const auto refused = refuseForeign(context_.store, id, call.principal))
        return *refused;
    deleteProjects({id});
    return OkWithoutData();
}

CloudReply ProjectService::deleteMany(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    std::vector<std::string> ids;
    // A null body means no ids: nothing is deleted and the call succeeds.
    if (!body.is_null()) {
        const auto listed = TextArray(body);
        if (!listed)
            return BadRequest("body must be an array of ids or null");
        ids = *listed;
    }
    // All ids are checked before the first deletion, so one foreign project refuses the whole
    // batch and leaves the others untouched.
    for (const auto& id : ids)
        if (const auto refused = refuseForeign(context_.store, id, call.principal))
            return *refused;
    deleteProjects(ids);
    return OkWithoutData();
}

// Expects ids whose ownership the caller has already checked. It notes each project's conversions
// and object ids, deletes the projects, then releases the objects, all in one transaction; running
// conversions are cancelled last.
void ProjectService::deleteProjects(const std::vector<std::string>& ids)
{
    Store& store = context_.store;
    Transaction transaction(store);
    std::vector<std::string> storeObjects;
    std::vector<std::string> conversions;
    for (const auto& id : ids) {
        // Conversions and objects are read before DeleteProject, while the rows that name them can
        // still be found through the project id.
        auto converting = store.Prepare("SELECT id FROM vxm WHERE project_id = ?");
        converting.BindAll(id);
        while (converting.Step())
            conversions.push_back(converting.Text(0));
        // Three sources share one result of two columns; the latter two have no pending object and
        // fill that column with an empty text. Writing ?1 throughout lets a single bind serve all
        // three.
        auto files = store.Prepare(
            "SELECT COALESCE(object_id, ''), COALESCE(pending_object_id, '') FROM store_files WHERE project_id = ?1 "
            "UNION ALL SELECT COALESCE(object_id, ''), '' FROM vxm WHERE project_id = ?1 "
            "UNION ALL SELECT COALESCE(object_id, ''), '' FROM slots WHERE project_id = ?1 AND purpose = 'vxm'");
        files.BindAll(id);
        while (files.Step())
            storeObjects.insert(storeObjects.end(), {files.Text(0), files.Text(1)});
        DeleteProject(store, id);
    }
    // The store files and packages go with the project; resources stay.
    for (const auto& objectId : storeObjects)
        context_.objects.RemoveIfUnreferenced(store, objectId);
    transaction.Commit();
    // Cancelled only after the commit, so no conversion is stopped for a deletion that failed
    // before that point.
    for (const auto& id : conversions)
        runner_.Cancel(id);
}

// Replaces the parent's whole set of children and does not add to it: with a and b stored, saving
// b and c leaves b and c. A missing or null "childrenId" therefore clears the set.
CloudReply ProjectService::saveAssign(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto id = TextMember(body, "id");
    if (!id || id->empty())
        return BadRequest("needs \"id\" (text)");
    std::vector<std::string> children;
    if (body.has_field("childrenId") && !body.at("childrenId").is_null()) {
        const auto listed = TextArray(body.at("childrenId"));
        if (!listed)
            return BadRequest("\"childrenId\" must be an array of ids or null");
        children = *listed;
    }
    const auto access = AccessOf(context_.store, *id, call.principal);
    if (access == ProjectAccess::Foreign)
        return NoPermission();
    if (access == ProjectAccess::Absent)
        return NotFound("project", *id);
    // Checked before the old rows are deleted, so a refused child leaves the stored set as it was.
    // A child that does not exist yet is accepted.
    for (const auto& child : children)
        if (const auto refused = refuseForeign(context_.store, child, call.principal))
            return *refused;
    Transaction transaction(context_.store);
    context_.store.Prepare("DELETE FROM assign WHERE parent_id = ?").BindAll(*id).Run();
    // OR IGNORE skips a row that would break a uniqueness constraint, where a plain insert would
    // fail the whole save.
    for (const auto& child : children)
        context_.store.Prepare("INSERT OR IGNORE INTO assign(parent_id, child_id) VALUES(?, ?)")
            .BindAll(*id, child)
            .Run();
    transaction.Commit();
    return OkWithoutData();
}

// Removes the links to the children and leaves the child projects alone. A parent without links,
// or one that does not exist, still gets a success.
CloudReply ProjectService::deleteAssign(Call& call)
{
    const auto id = call.target.query.Get("parentId");
    if (id.empty())
        return BadRequest("missing parentId");
    if (const auto refused = refuseForeign(context_.store, id, call.principal))
        return *refused;
    context_.store.Prepare("DELETE FROM assign WHERE parent_id = ?").BindAll(id).Run();
    return OkWithoutData();
}

// The ticket is issued for one page, so the page given here must be the one the link opens.
std::string ProjectService::ticket(const Call& call, const std::string& page)
{
    return context_.credentials.IssueToken("ticket", call.principal, ticketSeconds, page);
}

CloudReply ProjectService::dashboardUrl(Call& call)
{
    return Ok(web::json::value::string(context_.publicUrl + "/web/console?ticket=" + ticket(call, ConsolePage())));
}

CloudReply ProjectService::previewUrl(Call& call)
{
    const auto id = call.target.query.Get("projectId");
    if (id.empty())
        return BadRequest("missing projectId");
    const auto access = AccessOf(context_.store, id, call.principal);
    if (access == ProjectAccess::Foreign)
        return NoPermission();
    if (access == ProjectAccess::Absent)
        return NotFound("project", id);
    // The id is encoded for the URL path, while the ticket's page is built from the id as it is.
    return Ok(web::json::value::string(context_.publicUrl + "/web/preview/" + web::uri::encode_data_string(id) +
                                       "?ticket=" + ticket(call, PreviewPage(id))));
}

// The name is held twice, in the project's own row document and in the projects table. Both are
// written in one transaction so that they cannot drift apart.
CloudReply ProjectService::rename(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto id = TextMember(body, "id");
    const auto name = TextMember(body, "name");
    if (!id || id->empty() || !name)
        return BadRequest("needs \"id\" and \"name\" (texts)");
    if (!IsBoundedName(*name))
        return BadRequest("\"name\" is longer than " + std::to_string(maxNameCharacters) + " characters");
    const auto access = AccessOf(context_.store, *id, call.principal);
    if (access == ProjectAccess::Foreign)
        return NoPermission();
    if (access == ProjectAccess::Absent)
        return NotFound("project", *id);
    Store& store = context_.store;
    Transaction transaction(store);
    std::optional<std::string> stored;
    {
        // The project's own row has the project id as its row id too, hence ?1 twice. The block
        // ends the read statement before the same table is updated.
        auto row = store.Prepare("SELECT doc FROM rows WHERE project_id = ?1 AND kind = ?2 AND id = ?1");
        row.BindAll(*id, std::string(projectKind));
        if (row.Step())
            stored = row.Text(0);
    }
    // Without a stored row only the projects table is changed. With one, the document is parsed
    // and written back whole, so its other fields survive the rename.
    if (stored) {
        auto doc = ParseStored(*stored);
        doc["name"] = web::json::value::string(*name);
        store.Prepare("UPDATE rows SET doc = ?1 WHERE project_id = ?2 AND kind = ?3 AND id = ?2")
            .BindAll(doc.serialize(), *id, std::string(projectKind))
            .Run();
    }
    store.Prepare("UPDATE projects SET name = ? WHERE id = ?").BindAll(*name, *id).Run();
    transaction.Commit();
    return OkWithoutData();
}

} // namespace LocalCloud
