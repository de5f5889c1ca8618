/*
 * Serves the editor's organisation and device routes by checking the caller's credential, then
 * reading or writing rows of the caller's enterprise. Register binds the paths; except for the
 * heartbeat, they go through add, which authenticates and fills call.principal before the handler
 * runs. Handlers that change an existing scene project or its bindings first compare its owner
 * with that principal. The heartbeat walks the session keys itself, because it has to tell an
 * expired session from one replaced by another login.
 */
#include "platform/cloud/services/account/DeviceService.h"

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/services/account/Credentials.h"
#include "platform/cloud/services/account/Organisation.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// The status goes out twice, as the HTTP status and as "code". The infoCode separates refusals
// that share a status, such as the two kinds of 401.
CloudReply refuse(int status, const char* infoCode, const std::string& message)
{
    auto body = web::json::value::object();
    body["code"] = web::json::value::number(status);
    body["infoCode"] = web::json::value::string(infoCode);
    body["msg"] = web::json::value::string(message);
    return JsonReply(status, body);
}

CloudReply expired()
{
    return refuse(401, "1002", "login expired");
}

CloudReply badRequest(const std::string& detail)
{
    return refuse(400, "400", "bad request: " + detail);
}

// A JSON text that holds an object, parsed.
std::optional<web::json::value> embeddedObject(const web::json::value& item, const char* name)
{
    const auto text = TextMember(item, name);
    if (!text)
        return std::nullopt;
    // With an error code passed in, malformed text is reported through it instead of by an
    // exception. Valid JSON that is no object, such as "[1]", is refused as well.
    std::error_code error;
    auto parsed = web::json::value::parse(*text, error);
    if (error || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// The {"id","name",…} body of a scene-project write.
struct SceneProjectBody
{
    // Kept after Read so that a handler can take further members from it, as createSceneProject
    // does with "deptId". The id and name below are set only when Read returns no refusal.
    web::json::value json;
    std::string id;
    std::string name;

    // The refusal when the body is not such an object.
    std::optional<CloudReply> Read(const Call& call)
    {
        if (!call.JsonBody(json))
            return badRequest("body is not JSON");
        const auto givenId = TextMember(json, "id");
        const auto givenName = TextMember(json, "name");
        if (!givenId || givenId->empty() || !givenName)
            return badRequest("needs \"id\" and \"name\" (texts)");
        // The id's length is counted in bytes, so a character outside ASCII uses up more than one
        // in UTF-8.
        if (givenId->size() > maxIdBytes || !IsBoundedName(*givenName))
            return badRequest("\"id\" or \"name\" too long");
        id = *givenId;
        name = *givenName;
        return std::nullopt;
    }
};

} // namespace

DeviceService::DeviceService(ServiceContext& context)
    : context_(context), logins_(context.store, context.clock, context.config)
{
}

void DeviceService::Register(Router& router)
{
    // Registered without add, whose single refusal is "1002"; the heartbeat must also be able to
    // answer "1007".
    router.Add("GET", "/org/heartbeat", Access::Open, [this](Call& call) { return heartbeat(call); });
    add(router, "GET", "/org/tree", &DeviceService::tree);
    add(router, "GET", "/scene/project", &DeviceService::sceneProjects);
    add(router, "POST", "/scene/project", &DeviceService::createSceneProject);
    add(router, "PUT", "/scene/project", &DeviceService::renameSceneProject);
    add(router, "POST", "/equipment/bind/deleteAll/{sceneProjId}", &DeviceService::dropBindings);
    add(router, "POST", "/equipment/bind/batchAdd/{sceneProjId}", &DeviceService::addBindings);
    add(router, "GET", "/bim/relation", &DeviceService::bimRelations);
    add(router, "GET", "/bim/relation/dwg", &DeviceService::dwgRelations);
}

void DeviceService::add(Router& router, const char* method, const char* path,
                        CloudReply (DeviceService::*member)(Call&))
{
    // The route is open to the router, so the check in this lambda is the one that guards the
    // handler, and its refusal has this service's JSON form. The lambda keeps the this pointer, so
    // the service must outlive the routes.
    router.Add(method, path, Access::Open, [this, member](Call& call) {
        const auto principal = context_.credentials.Authenticate(call.request, call.target);
        if (!principal)
            return expired();
        // Handlers take the enterprise from this principal and not from the request, so it must be
        // set before the member is called.
        call.principal = *principal;
        return (this->*member)(call);
    });
}

CloudReply DeviceService::heartbeat(Call& call)
{
    // Only a session key keeps a session alive, and the reply hands it back as the session cookie.
    bool superseded = false;
    for (const auto& candidate : CredentialCandidates(call.request, call.target)) {
        if (candidate.kind != CredentialCandidate::Kind::SessionKey)
            continue;
        // SessionPrincipal also touches the session, which is how the heartbeat keeps it alive.
        if (const auto principal = context_.credentials.SessionPrincipal(candidate.value)) {
            call.principal = *principal;
            auto data = web::json::value::object();
            data["time"] = web::json::value::string(FormatDate(context_.clock.Now()));
            CloudReply reply = Ok(data);
            // The cookie carries the key that was accepted, so a client that sent it in the path
            // has it as a cookie afterwards, and a stale cookie of the same name and path is
            // replaced.
            reply.headers.emplace_back("Set-Cookie",
                                       std::string(sessionCookie) + "=" + candidate.value + "; Path=/; HttpOnly");
            return reply;
        }
        // Only remembered here, because a later key may still be live and then wins. Once one key
        // is known to be superseded, the others are not asked about.
        superseded = superseded || logins_.IsSuperseded(candidate.value);
    }
    // A request that carries tokens but no session key ends here with "1002", even if a token is
    // valid.
    return superseded ? refuse(401, "1007", "logged in elsewhere") : expired();
}

CloudReply DeviceService::tree(Call& call)
{
    return Ok(OrganisationTree(context_.store, call.principal.enterpriseId));
}

CloudReply DeviceService::sceneProjects(Call& call)
{
    // COALESCE turns NULL columns into empty texts and zeros for the reads below. Joining on the
    // enterprise as well keeps another enterprise's department from lending its name; a project
    // without a matching department is still listed, with an empty "deptName".
    auto statement = context_.store.Prepare(
        "SELECT s.id, COALESCE(s.name, ''), COALESCE(s.dept_id, ''), COALESCE(d.name, ''), COALESCE(s.code, ''), "
        "COALESCE(s.basemap, ''), COALESCE(s.proj4, ''), COALESCE(s.x, 0), COALESCE(s.y, 0) FROM scene_projects s "
        "LEFT JOIN departments d ON d.id = s.dept_id AND d.enterprise_id = s.enterprise_id "
        "WHERE s.enterprise_id = ? ORDER BY s.id");
    statement.BindAll(call.principal.enterpriseId);
    auto list = web::json::value::array();
    std::size_t count = 0;
    while (statement.Step()) {
        auto project = web::json::value::object();
        project["id"] = web::json::value::string(statement.Text(0));
        project["name"] = web::json::value::string(statement.Text(1));
        project["deptId"] = web::json::value::string(statement.Text(2));
        project["deptName"] = web::json::value::string(statement.Text(3));
        project["code"] = web::json::value::string(statement.Text(4));
        // An empty basemap is left out of the reply, whereas the other empty texts are sent.
        if (!statement.Text(5).empty())
            project["basemap"] = web::json::value::string(statement.Text(5));
        project["proj4"] = web::json::value::string(statement.Text(6));
        project["x"] = web::json::value::number(statement.Real(7));
        project["y"] = web::json::value::number(statement.Real(8));
        // Writing at the index just past the end extends the array. Without rows the reply holds
        // an empty array.
        list[count++] = project;
    }
    return Ok(list);
}

bool DeviceService::isOwnDepartment(const std::string& department, std::int64_t enterpriseId)
{
    // None, or the organisation tree's root (the enterprise itself), or one of its departments.
    if (department.empty() || department == std::to_string(enterpriseId))
        return true;
    // The id alone is not enough: a department that exists under another enterprise must not
    // match.
    auto owned = context_.store.Prepare("SELECT 1 FROM departments WHERE id = ? AND enterprise_id = ?");
    owned.BindAll(department, enterpriseId);
    return owned.Step();
}

std::optional<std::int64_t> DeviceService::sceneProjectOwner(const std::string& id)
{
    // The enterprise is not part of the condition, so that callers can tell an unknown id (no
    // value) from one that belongs to someone else.
    auto owner = context_.store.Prepare("SELECT enterprise_id FROM scene_projects WHERE id = ?");
    owner.BindAll(id);
    return owner.Step() ? std::optional<std::int64_t>(owner.Int(0)) : std::nullopt;
}

std::optional<CloudReply> DeviceService::refuseSceneProject(const Call& call, const std::string& id)
{
    const auto owner = sceneProjectOwner(id);
    if (!owner)
        return refuse(404, "404", "scene project not found: " + id);
    if (*owner != call.principal.enterpriseId)
        return refuse(403, "403", "no permission");
    return std::nullopt;
}

CloudReply DeviceService::createSceneProject(Call& call)
{
    SceneProjectBody body;
    if (const auto refused = body.Read(call))
        return *refused;
    // An existing id is updated, unless another enterprise has it.
    if (const auto owner = sceneProjectOwner(body.id); owner && *owner != call.principal.enterpriseId)
        return refuse(403, "403", "no permission");
    // A missing "deptId" counts as no department, so an update without it clears the one stored.
    const auto department = TextMember(body.json, "deptId").value_or("");
    if (!isOwnDepartment(department, call.principal.enterpriseId))
        return refuse(403, "403", "no permission");
    // A new project starts with empty code, basemap and proj4 and with zero coordinates. An update
    // leaves these as they are, and also enterprise_id, which the owner check above has already
    // found to be the caller's.
    context_.store
        .Prepare("INSERT INTO scene_projects(id, enterprise_id, name, dept_id, code, basemap, proj4, x, y) "
                 "VALUES(?, ?, ?, ?, '', '', '', 0, 0) "
                 "ON CONFLICT(id) DO UPDATE SET name = excluded.name, dept_id = excluded.dept_id")
        .BindAll(body.id, call.principal.enterpriseId, body.name, department)
        .Run();
    return OkWithoutData();
}

CloudReply DeviceService::renameSceneProject(Call& call)
{
    SceneProjectBody body;
    if (const auto refused = body.Read(call))
        return *refused;
    // Unlike createSceneProject, a rename never adds a row: an unknown id gives 404. A "deptId" in
    // the body has no effect here.
    if (const auto refused = refuseSceneProject(call, body.id))
        return *refused;
    context_.store.Prepare("UPDATE scene_projects SET name = ? WHERE id = ?").BindAll(body.name, body.id).Run();
    return OkWithoutData();
}

CloudReply DeviceService::dropBindings(Call& call)
{
    // The {sceneProjId} part of the route's path.
    const auto& sceneProject = call.captures[0];
    if (const auto refused = refuseSceneProject(call, sceneProject))
        return *refused;
    // A project without bindings is no error. addBindings only adds or overwrites, so bindings
    // that should go have to be removed here.
    context_.store.Prepare("DELETE FROM device_bindings WHERE scene_proj_id = ?").BindAll(sceneProject).Run();
    return OkWithoutData();
}

CloudReply DeviceService::addBindings(Call& call)
{
    const auto& sceneProject = call.captures[0];
    if (const auto refused = refuseSceneProject(call, sceneProject))
        return *refused;
    web::json::value body;
    if (!call.JsonBody(body) || !body.is_array())
        return badRequest("body must be an array of bindings");
    // The entries are checked and written in one pass. A bad entry returns before Commit, so the
    // entries written ahead of it are not committed. An empty array commits nothing and succeeds.
    Transaction transaction(context_.store);
    for (std::size_t i = 0; i < body.size(); ++i) {
        // Both members are texts that themselves contain JSON, so they are parsed a second time,
        // after the body.
        const auto equipment = embeddedObject(body.at(i), "equInfo");
        const auto reference = embeddedObject(body.at(i), "ref");
        if (!equipment || !reference)
            return badRequest("binding " + std::to_string(i) + ": \"equInfo\" and \"ref\" must be JSON object texts");
        const auto component = TextMember(*reference, "compGUID");
        // Without its own "sceneProjId" a reference belongs to the project in the path. For path
        // P1, a reference naming P1 or none is accepted, and one naming P2 is refused, so a body
        // cannot write into a project whose owner was not checked.
        const auto target = TextMember(*reference, "sceneProjId").value_or(sceneProject);
        if (!component || component->empty() || target != sceneProject)
            return badRequest("binding " + std::to_string(i) + ": \"ref\" needs \"compGUID\" of this scene project");
        // A component has one binding per scene project: if it comes twice in the array, the later
        // entry wins. A missing serial number is stored as empty text, and equ_info holds the
        // parsed object written out again, so its spacing may differ from what was sent.
        context_.store
            .Prepare("INSERT INTO device_bindings(scene_proj_id, comp_guid, serial, equ_info) VALUES(?, ?, ?, ?) "
                     "ON CONFLICT(scene_proj_id, comp_guid) DO UPDATE SET serial = excluded.serial, "
                     "equ_info = excluded.equ_info")
            .BindAll(sceneProject, *component, TextMember(*equipment, "serialNumber").value_or(""),
                     equipment->serialize())
            .Run();
    }
    transaction.Commit();
    return OkWithoutData();
}

CloudReply DeviceService::bimRelations(Call& call)
{
    return Ok(RelatedProjects(context_.store, call.principal.enterpriseId, "BIM", "ppName", true));
}

CloudReply DeviceService::dwgRelations(Call& call)
{
    return Ok(RelatedProjects(context_.store, call.principal.enterpriseId, "DWG", "dwgName", false));
}

} // namespace LocalCloud
