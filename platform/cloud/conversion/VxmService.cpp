/*
 * Answers the requests by which a client uploads a package, has it converted, follows the
 * conversion and lists the resulting models. An upload takes two calls: uploadUrl issues a slot
 * for a path and MD5, and save turns the filled slot into a queued conversion and wakes the
 * runner. Every route first brings the timed mode up to date, so handlers read current states.
 * Access is decided by comparing the caller's enterprise with that of the project and, for a
 * single conversion, of the record too. The conversion calls rely on the store lock being held,
 * and no handler takes it here.
 */
#include "platform/cloud/conversion/VxmService.h"

#include <functional>

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/conversion/Conversions.h"
#include "platform/cloud/conversion/VxmRunner.h"
#include "platform/cloud/services/objects/UploadSlots.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

constexpr std::size_t maxPackagePath = 1024;

// Lower case only, because save finds the slot by comparing this text exactly.
bool isMd5Hex(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "<projectId>/…/<file>": inside the project, no empty or ".." step.
bool isPackagePath(const std::string& path, const std::string& projectId)
{
    // The slash belongs to the prefix: for project "12", "12/a.zip" passes and "123/a.zip" does
    // not. The length 2 is needed to make the NUL character part of the set.
    if (path.size() > maxPackagePath || path.rfind(projectId + "/", 0) != 0 ||
        path.find_first_of(std::string("\\\0", 2)) != std::string::npos)
        return false;
    for (const auto& segment : SplitPath(path))
        if (segment == "..")
            return false;
    // back() has a character to read, since the prefix check has already ruled out an empty path.
    // "12/" fails here, as does "12//a.zip".
    return path.back() != '/' && path.find("//") == std::string::npos;
}

web::json::value conversionEntry(Store& store, const Conversion& conversion)
{
    auto entry = web::json::value::object();
    entry["projectId"] = web::json::value::string(conversion.projectId);
    entry["name"] = web::json::value::string(conversion.name);
    entry["id"] = web::json::value::string(conversion.id);
    entry["oldModelId"] = web::json::value::string(conversion.oldModelId);
    // The position counts the whole service's queue, not just this project, so a project's first
    // waiting entry may show 5. It is 0 for running and failed conversions.
    entry["sort"] = web::json::value::number(Conversions::QueuePosition(store, conversion));
    entry["status"] = web::json::value::string(conversion.status);
    entry["updateDate"] = web::json::value::string(FormatDate(conversion.updated));
    if (conversion.status == conversionFailed)
        entry["msg"] = web::json::value::string(conversion.error);
    return entry;
}

// "id" is the conversion's own id, the one a later save gives as "oldModelId"; "modelProjectId" is
// the separate id named when the conversion was done.
web::json::value modelEntry(const Conversion& conversion)
{
    auto entry = web::json::value::object();
    entry["id"] = web::json::value::string(conversion.id);
    entry["name"] = web::json::value::string(conversion.name);
    entry["projectId"] = web::json::value::string(conversion.projectId);
    entry["path"] = web::json::value::string(conversion.path);
    entry["md5"] = web::json::value::string(conversion.md5);
    entry["type"] = web::json::value::string(conversion.type);
    entry["updateDate"] = web::json::value::string(FormatDate(conversion.updated));
    entry["modelProjectId"] = web::json::value::string(conversion.modelProjectId);
    return entry;
}

} // namespace

void VxmService::Register(Router& router)
{
    // The route's function outlives this call, so it captures the member pointer by value. It also
    // keeps this, so the service must live as long as the router uses its routes.
    const auto add = [&](const char* method, const std::string& path, CloudReply (VxmService::*member)(Call&)) {
        router.Add(method, "/v1.0/service/" + path, Access::Credential, [this, member](Call& call) {
            advance();
            return (this->*member)(call);
        });
    };
    add("GET", "rf/vxm/upload/url", &VxmService::uploadUrl);
    add("GET", "rf/vxm/cancel/{id}", &VxmService::cancel);
    add("POST", "rf/vxm/save", &VxmService::save);
    add("GET", "rf/vxm/trans/bim", &VxmService::conversions);
    add("GET", "rf/vxm/trans/bim/failList", &VxmService::failures);
    add("GET", "rf/vxm/progress", &VxmService::progress);
    add("POST", "bp/project/findVxmVoByBimIds", &VxmService::convertedModels);
    // Registered apart from the helper because both its path prefix and its access level differ.
    router.Add("POST", "/_admin/vxm/{id}", Access::Admin, [this](Call& call) {
        advance();
        return setState(call);
    });
}

// Opens a transaction of its own. It therefore runs before a handler opens one, and save and
// cancel repeat it only after their commit. In other modes it does nothing.
void VxmService::advance()
{
    const auto settings = context_.config.Get();
    if (settings.vxmMode != "timed")
        return;
    Transaction transaction(context_.store);
    Conversions::AdvanceTimed(context_.store, context_.clock.Now(), settings.vxmSeconds);
    transaction.Commit();
}

// An empty result means go on. A missing project, or one of the wrong type when bimOnly is set,
// gives 404 before the enterprise is compared; another enterprise's project gives no permission.
std::optional<CloudReply> VxmService::refuseProject(const Call& call, const std::string& projectId, bool bimOnly)
{
    const auto project = FindProject(context_.store, projectId);
    if (!project || (bimOnly && project->type != "BIM"))
        return Fail(404, "BIM project not found: " + projectId);
    if (project->enterpriseId != call.principal.enterpriseId)
        return NoPermission();
    return std::nullopt;
}

CloudReply VxmService::uploadUrl(Call& call)
{
    const auto& query = call.target.query;
    const auto projectId = query.Get("projectId");
    const auto md5 = query.Get("md5");
    const auto path = query.Get("path");
    if (projectId.empty() || !isMd5Hex(md5))
        return BadRequest("needs projectId and md5 (32 lower-case hex digits)");
    if (!isPackagePath(path, projectId))
        return BadRequest("path must be a file path inside the project: " + path);
    if (const auto refused = refuseProject(call, projectId, true))
        return *refused;
    // Project, path and MD5 are what save later searches by, so both must fill them the same way.
    UploadSlot slot;
    slot.purpose = "vxm";
    slot.target = path;
    slot.projectId = projectId;
    slot.md5 = md5;
    // With the clock at 1000 and a lifetime of 600 seconds, the slot expires at 1600.
    slot.expires = context_.clock.Now() + context_.config.Get().urlTtlSeconds;
    // slot.id is not set above and is read for the address below, so this call must come first.
    const auto token = IssueUploadSlot(context_.store, slot, call.principal);
    // The whole upload address: this client PUTs to "uploadUrl" alone.
    return Ok(UploadTarget(context_.publicUrl + "/oss/put/" + slot.id, "", token));
}

CloudReply VxmService::save(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    Conversion conversion;
    const auto projectId = TextMember(body, "projectId");
    const auto path = TextMember(body, "path");
    const auto md5 = TextMember(body, "md5");
    const auto type = TextMember(body, "type");
    // The four required members are checked together; name, oldModelId, option and origin may be
    // missing and then stay empty.
    if (!projectId || projectId->empty() || !path || !md5 || !type || (*type != "1" && *type != "2"))
        return BadRequest("needs \"projectId\", \"path\", \"md5\" (texts) and \"type\" (\"1\" or \"2\")");
    conversion.projectId = *projectId;
    conversion.path = *path;
    conversion.md5 = *md5;
    conversion.type = *type;
    conversion.name = TextMember(body, "name").value_or("");
    if (!IsBoundedName(conversion.name))
        return BadRequest("\"name\" is longer than " + std::to_string(maxNameCharacters) + " characters");
    conversion.oldModelId = TextMember(body, "oldModelId").value_or("");
    conversion.option = TextMember(body, "option").value_or("");
    conversion.origin = TextMember(body, "origin").value_or("");
    // Taken from the caller's credentials, not from the body, so a request cannot name another
    // enterprise.
    conversion.enterpriseId = call.principal.enterpriseId;
    if (const auto refused = refuseProject(call, conversion.projectId, false))
        return *refused;

    Store& store = context_.store;
    // Covers everything from finding the slot to deleting it, so the conversion is added and its
    // slot used up in one commit.
    Transaction transaction(store);
    // A slot with an object_id has received its package. If the same file was uploaded more than
    // once, the newest slot wins.
    auto slot = store.Prepare(
        "SELECT id, object_id FROM slots WHERE purpose = 'vxm' AND project_id = ? AND target = ? AND md5 = ? "
        "AND enterprise_id = ? AND object_id IS NOT NULL ORDER BY rowid DESC LIMIT 1");
    slot.BindAll(conversion.projectId, conversion.path, conversion.md5, call.principal.enterpriseId);
    if (!slot.Step())
        return Fail(404, "package not uploaded: " + conversion.path);
    const std::string slotId = slot.Text(0);
    conversion.objectId = slot.Text(1);
    // A model can be replaced only if it is converted, not yet replaced, and of the same project
    // and enterprise. Failing any of these gives the same not-found reply. It is only checked
    // here; it is retired when the new conversion reaches "2".
    if (!conversion.oldModelId.empty()) {
        const auto old = Conversions::Find(store, conversion.oldModelId);
        if (!old || old->projectId != conversion.projectId || old->enterpriseId != conversion.enterpriseId ||
            old->status != conversionDone || old->replaced)
            return NotFound("model", conversion.oldModelId);
    }
    // Sets conversion.id, which the reply returns.
    Conversions::Add(store, conversion, context_.clock.Now());
    // The package now belongs to its conversion; the slot cannot be saved twice.
    store.Prepare("DELETE FROM slots WHERE id = ?").BindAll(slotId).Run();
    transaction.Commit();
    advance();
    // Comes after the commit, so the worker finds the new record when it looks.
    runner_.Wake();
    auto data = web::json::value::object();
    data["id"] = web::json::value::string(conversion.id);
    data["status"] = web::json::value::string(conversionQueued);
    return Ok(data);
}

// Returns the conversion, or nothing with refusal filled in, so callers must return refusal when
// the result is empty. An unknown id counts as Absent and gives not found; a conversion of another
// enterprise gives no permission.
std::optional<Conversion> VxmService::ownConversion(const Call& call, const std::string& id, CloudReply& refusal)
{
    const auto conversion = Conversions::Find(context_.store, id);
    const auto access =
        conversion ? AccessOf(context_.store, conversion->projectId, call.principal) : ProjectAccess::Absent;
    // A conversion of an earlier project of that id is another enterprise's.
    if (access == ProjectAccess::Own && conversion->enterpriseId != call.principal.enterpriseId) {
        refusal = NoPermission();
        return std::nullopt;
    }
    if (access == ProjectAccess::Own)
        return conversion;
    refusal = access == ProjectAccess::Absent ? NotFound("conversion", id) : NoPermission();
    return std::nullopt;
}

CloudReply VxmService::cancel(Call& call)
{
    const auto& id = call.captures[0];
    Store& store = context_.store;
    CloudReply refusal;
    const auto conversion = ownConversion(call, id, refusal);
    if (!conversion)
        return refusal;
    // Queued, running and failed conversions may all be removed; only a finished model is kept.
    if (conversion->status == conversionDone)
        return Fail(409, "converted model cannot be cancelled");
    // Tells the worker to end the console if this conversion is running. With the record removed
    // below, the worker's finish finds nothing to update.
    runner_.Cancel(id);
    Transaction transaction(store);
    // The record goes first, so that it no longer counts as a reference to the package when the
    // object is checked.
    Conversions::Remove(store, id);
    context_.objects.RemoveIfUnreferenced(store, conversion->objectId);
    transaction.Commit();
    advance();
    runner_.Wake();
    return OkWithoutData();
}

// Shared by the two lists: states selects the conversions and entry shapes each one.
CloudReply VxmService::projectList(Call& call, const std::vector<std::string>& states,
                                   const std::function<web::json::value(const Conversion&)>& entry)
{
    const auto projectId = call.target.query.Get("projectId");
    if (const auto refused = refuseProject(call, projectId, false))
        return *refused;
    auto list = web::json::value::array();
    std::size_t at = 0;
    // Filtering by enterprise leaves out conversions of an earlier project that had the same id.
    // Writing at the index one past the end makes the JSON array grow.
    for (const auto& conversion : Conversions::OfProject(context_.store, projectId, call.principal.enterpriseId, states))
        list[at++] = entry(conversion);
    return Ok(list);
}

// Finished conversions are left out here; convertedModels lists them.
CloudReply VxmService::conversions(Call& call)
{
    return projectList(call, {conversionQueued, conversionRunning, conversionFailed},
                       [this](const Conversion& conversion) { return conversionEntry(context_.store, conversion); });
}

CloudReply VxmService::failures(Call& call)
{
    return projectList(call, {conversionFailed}, [](const Conversion& conversion) {
        auto entry = web::json::value::object();
        entry["name"] = web::json::value::string(conversion.name);
        entry["id"] = web::json::value::string(conversion.id);
        entry["updateDate"] = web::json::value::string(FormatDate(conversion.updated));
        // Why it failed: the console's message, or what the admin route set.
        entry["msg"] = web::json::value::string(conversion.error);
        return entry;
    });
}

CloudReply VxmService::progress(Call& call)
{
    CloudReply refusal;
    const auto conversion = ownConversion(call, call.target.query.Get("id"), refusal);
    if (!conversion)
        return refusal;
    // The stored value counts only while running. Queued and failed conversions answer 0 whatever
    // is stored, and finished ones 100.
    const std::int64_t percent = conversion->status == conversionRunning ? conversion->progress
                                 : conversion->status == conversionDone  ? 100
                                                                         : 0;
    return Ok(web::json::value::number(percent));
}

CloudReply VxmService::convertedModels(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto ids = TextArray(body);
    if (!ids)
        return BadRequest("body must be an array of BIM project ids");
    // One foreign project refuses the whole request, before any model is read. An absent project
    // is not refused.
    for (const auto& id : *ids)
        if (AccessOf(context_.store, id, call.principal) == ProjectAccess::Foreign)
            return NoPermission();
    auto list = web::json::value::array();
    std::size_t at = 0;
    // Models follow the order of the ids in the body and, within a project, run from oldest to
    // newest. An id given twice lists its models twice, and replaced models are skipped.
    for (const auto& id : *ids)
        for (const auto& conversion :
             Conversions::OfProject(context_.store, id, call.principal.enterpriseId, {conversionDone}))
            if (!conversion.replaced)
                list[at++] = modelEntry(conversion);
    return Ok(list);
}

// Lets the admin route put a conversion into any of the four states. If the console is running it
// at that time, the runner's finish keeps a state other than "3" instead of writing its own.
CloudReply VxmService::setState(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto status = TextMember(body, "status");
    // A missing progress counts as 0; both 0 and 100 are accepted.
    const auto progress = IntegerMember(body, "progress").value_or(0);
    if (!status || (*status != conversionQueued && *status != conversionRunning && *status != conversionDone &&
                    *status != conversionFailed) ||
        progress < 0 || progress > 100)
        return BadRequest("needs \"status\" (\"6\", \"3\", \"2\" or \"4\") and a \"progress\" of 0 to 100");
    const auto& id = call.captures[0];
    if (!Conversions::Find(context_.store, id))
        return NotFound("conversion", id);
    Transaction transaction(context_.store);
    // "msg" has two uses: with "2" it names the model project, with "4" it is the reason that
    // failures returns.
    Conversions::SetState(context_.store, id, *status, progress, TextMember(body, "msg").value_or(""),
                          context_.clock.Now());
    transaction.Commit();
    return OkWithoutData();
}

} // namespace LocalCloud
