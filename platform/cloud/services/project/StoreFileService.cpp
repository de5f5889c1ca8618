/*
 * Takes a project's store files from upload to download, with one store_files row per project and
 * type that holds two object ids. uploadUrl issues a slot, RecordStoreArrival notes the arrived
 * object as pending, and uploaded queues its extraction and wakes the extractor. downloadUrl signs
 * a path to object_id and not to the pending upload, so the two can differ. The handlers share one
 * refusal check, which tests project, type and access before they act.
 */
#include "platform/cloud/services/project/StoreFileService.h"

#include <cctype>
#include <chrono>

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/services/objects/SignedUrl.h"
#include "platform/cloud/services/objects/UploadSlots.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"
#include "platform/cloud/store/StoreExtractor.h"

namespace LocalCloud {

namespace {

bool isStoreType(const std::string& type)
{
    return type == businessProperties || type == bimProperties;
}

// The refusal of a store file named by project and type, or none.
std::optional<CloudReply> refuseStoreFile(ServiceContext& context, const Call& call, const std::string& projectId,
                                          const std::string& type, const char* missingProject)
{
    if (projectId.empty())
        return BadRequest(missingProject);
    if (!isStoreType(type))
        return BadRequest("type must be BUSINESS_PROPERTIES or BIM_PROPERTIES");
    // Only Foreign is refused; any other answer of AccessOf lets the call go on.
    if (AccessOf(context.store, projectId, call.principal) == ProjectAccess::Foreign)
        return NoPermission();
    return std::nullopt;
}

// The JSON body with its projectId and type, or the refusal.
std::optional<CloudReply> readTarget(ServiceContext& context, Call& call, web::json::value& body,
                                     std::string& projectId, std::string& type)
{
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    // A member that TextMember does not find becomes empty text, which the shared check then
    // refuses, so the handlers never see an empty projectId or an unknown type.
    projectId = TextMember(body, "projectId").value_or("");
    type = TextMember(body, "type").value_or("");
    return refuseStoreFile(context, call, projectId, type, "needs \"projectId\" (text)");
}

std::string storeObject(Store& store, const std::string& projectId, const std::string& type, const char* column)
{
    // A column name cannot be bound as a parameter, so it is joined into the SQL. Callers pass
    // fixed literals for it; request text must not get here.
    const std::string sql = std::string("SELECT COALESCE(") + column +
                            ", '') FROM store_files WHERE project_id = ? AND type = ?";
    auto statement = store.Prepare(sql.c_str());
    statement.BindAll(projectId, type);
    // A missing row and a null column both come out as empty text, so callers need just one test
    // for "no object".
    return statement.Step() ? statement.Text(0) : std::string();
}

} // namespace

void RecordStoreArrival(ServiceContext& context, const UploadSlot& slot, const StoredObject& object)
{
    // The earlier pending id has to be read before the upsert overwrites it, or the replaced
    // object could no longer be found for removal.
    const auto previous = storeObject(context.store, slot.projectId, slot.target, "pending_object_id");
    context.store
        .Prepare("INSERT INTO store_files(project_id, type, pending_object_id) VALUES(?, ?, ?) "
                 "ON CONFLICT(project_id, type) DO UPDATE SET pending_object_id = excluded.pending_object_id")
        .BindAll(slot.projectId, slot.target, object.id)
        .Run();
    // This comes after the upsert, as until then the row itself still refers to the previous
    // object. On a first upload previous is empty.
    context.objects.RemoveIfUnreferenced(context.store, previous);
}

void QueueExtraction(ServiceContext& context, const std::string& projectId, const std::string& type,
                     const Principal& principal)
{
    const auto settings = context.config.Get();
    // There is one extraction row per project and type, so queuing again restarts that row with
    // fresh polls, delay and principal and clears its error. The queued number is one above the
    // highest in the table: with 7 as the highest the row gets 8, and in an empty table it gets 1.
    // A restarted row thus moves behind those already waiting. The delay is in milliseconds, to
    // match NowMs.
    context.store
        .Prepare("INSERT INTO extractions(project_id, type, state, polls_left, not_before, error, enterprise_id, "
                 "user_id, queued) VALUES(?1, ?2, '0', ?3, ?4, '', ?5, ?6, "
                 "(SELECT COALESCE(MAX(queued), 0) + 1 FROM extractions)) ON CONFLICT(project_id, type) DO UPDATE "
                 "SET state = '0', polls_left = excluded.polls_left, not_before = excluded.not_before, error = '', "
                 "enterprise_id = excluded.enterprise_id, user_id = excluded.user_id, queued = excluded.queued")
        .BindAll(projectId, type, settings.extractPolls, context.clock.NowMs() + settings.extractDelayMs,
                 principal.enterpriseId, principal.userId)
        .Run();
}

void StoreFileService::Register(Router& router)
{
    const auto add = [&](const char* method, const char* path, CloudReply (StoreFileService::*member)(Call&)) {
        // The handlers capture this, so the service has to live as long as the router may call
        // them.
        router.Add(method, std::string("/v1.0/service/") + path, Access::Credential,
                   [this, member](Call& call) { return (this->*member)(call); });
    };
    add("POST", "rf/db/upload/url", &StoreFileService::uploadUrl);
    add("POST", "rf/db/download/url", &StoreFileService::downloadUrl);
    // A poll right after the upload sees the extraction's end, as the worker is quick.
    router.Add("GET", "/v1.0/service/bp/project/dbFileExtraStatus", Access::Credential,
               [this](Call& call) { return extractionState(call); },
               [this](const RequestTarget& target) {
                   extractor_.AwaitQueued(target.query.Get("projectId"), target.query.Get("type"),
                                          std::chrono::seconds(5));
               });
    add("POST", "bp/project/uploadDBSuccess", &StoreFileService::uploaded);
}

CloudReply StoreFileService::uploadUrl(Call& call)
{
    web::json::value body;
    std::string projectId, type;
    if (const auto refused = readTarget(context_, call, body, projectId, type))
        return *refused;
    const auto md5 = TextMember(body, "md5");
    if (!md5 || md5->empty())
        return BadRequest("needs \"md5\" (text)");
    UploadSlot slot;
    slot.purpose = "db";
    slot.target = type;
    slot.projectId = projectId;
    // The sum is stored in lower case, so "AB12" and "ab12" give the same slot. The cast is needed
    // because tolower is undefined for a negative char.
    for (const char c : *md5)
        slot.md5.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    slot.gzip = true;
    // The lifetime is added to the clock's current time: a slot issued at 1000 with 600 seconds
    // ends at 1600.
    slot.expires = context_.clock.Now() + context_.config.Get().urlTtlSeconds;
    const auto token = IssueUploadSlot(context_.store, slot, call.principal);
    // The put path needs slot.id, which this method does not set itself, so it is built only after
    // IssueUploadSlot has had the slot.
    return Ok(UploadTarget(context_.publicUrl + "/oss", "/put/" + slot.id, token));
}

CloudReply StoreFileService::downloadUrl(Call& call)
{
    web::json::value body;
    std::string projectId, type;
    if (const auto refused = readTarget(context_, call, body, projectId, type))
        return *refused;
    // Reads object_id, so a project with nothing but a pending upload still gets 404 here.
    const auto objectId = storeObject(context_.store, projectId, type, "object_id");
    if (objectId.empty())
        return Fail(404, "store file not found");
    const auto expires = context_.clock.Now() + context_.config.Get().urlTtlSeconds;
    auto data = web::json::value::object();
    data["downloadUrl"] = web::json::value::string(context_.publicUrl + "/oss");
    data["downloadPath"] =
        web::json::value::string(SignedObjectPath(context_.store.Meta("server_secret"), objectId, "", expires));
    return Ok(data);
}

CloudReply StoreFileService::extractionState(Call& call)
{
    const auto projectId = call.target.query.Get("projectId");
    const auto type = call.target.query.Get("type");
    if (const auto refused = refuseStoreFile(context_, call, projectId, type, "missing projectId"))
        return *refused;
    return Ok(web::json::value::string(extractor_.State(projectId, type)));
}

CloudReply StoreFileService::uploaded(Call& call)
{
    web::json::value body;
    std::string projectId, type;
    if (const auto refused = readTarget(context_, call, body, projectId, type))
        return *refused;
    // Without a pending object there is nothing to extract, so no extraction is queued and an
    // existing one keeps its state.
    if (storeObject(context_.store, projectId, type, "pending_object_id").empty())
        return Fail(404, "store file not uploaded");
    QueueExtraction(context_, projectId, type, call.principal);
    // The wake follows the queuing, so the extraction's row is already written when the extractor
    // looks for work.
    extractor_.Wake();
    return OkWithoutData();
}

} // namespace LocalCloud
