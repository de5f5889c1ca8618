/*
 * Maps resource paths to stored objects, separately for each enterprise, and hands out
 * time-limited URLs for uploading and downloading them. An upload starts with a slot from
 * uploadUrls; once the content is in, RecordResourceArrival points the path at the object, and
 * saveRecords then confirms the MD5 and sets size and project. Several paths may share one object,
 * so a path that is removed or repointed drops its object only when nothing else refers to it. The
 * batch writers check their whole input before they open a transaction, so a refused request
 * changes nothing.
 */
#include "platform/cloud/services/project/ResourceService.h"

#include <cctype>

#include "platform/cloud/Clock.h"
#include "platform/cloud/JsonFields.h"
#include "platform/cloud/ServiceConfig.h"
#include "platform/cloud/http/AsciiCase.h"
#include "platform/cloud/services/objects/SignedUrl.h"
#include "platform/cloud/services/objects/UploadSlots.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// Counted in bytes, so non-ASCII characters in UTF-8 use up more than one each. The refusal text
// in ResourcePathProblem spells the number out and has to change with it.
constexpr std::size_t maxPathBytes = 1024;

// One row of the resources table as the listings need it; objectId is what the download link is
// signed for, while path is only the name shown to the client.
struct Listed
{
    std::string path;
    std::string md5;
    std::int64_t size = 0;
    std::string objectId;
};

// Looks the path up under the given enterprise only, so the same path held by another enterprise
// is reported as not found.
std::optional<Listed> findResource(Store& store, const std::string& path, std::int64_t enterpriseId)
{
    auto statement =
        store.Prepare("SELECT md5, size, object_id FROM resources WHERE path = ? AND enterprise_id = ?");
    statement.BindAll(path, enterpriseId);
    if (!statement.Step())
        return std::nullopt;
    return Listed{path, statement.Text(0), statement.Int(1), statement.Text(2)};
}

void removeResource(ServiceContext& context, std::int64_t enterpriseId, const std::string& path,
                    const std::string& objectId)
{
    // The row goes first: while it still names the object it would count as a reference and keep
    // the object alive.
    context.store.Prepare("DELETE FROM resources WHERE enterprise_id = ? AND path = ?").BindAll(enterpriseId, path).Run();
    context.objects.RemoveIfUnreferenced(context.store, objectId);
}

// The folder as a prefix that ends in "/".
std::string folderPrefix(std::string folder)
{
    // The closing slash keeps siblings apart: "/a" becomes "/a/", which matches "/a/x" but not
    // "/ab/x".
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

// For "/res/proj_12ab/t.png", "proj_" is found at 5 and the next "/" at 14, so the result is the 4
// characters from 10, "12ab". A path that ends before another "/", such as "/res/proj_12ab",
// yields "" and so counts as belonging to no project.
std::string ExtractProjGuid(const std::string& path)
{
    const auto start = path.find("proj_");
    if (start == std::string::npos)
        return {};
    const auto end = path.find('/', start + 5);
    return end == std::string::npos ? std::string() : path.substr(start + 5, end - start - 5);
}

bool MayWriteResource(Store& store, const std::string& path, std::int64_t enterpriseId)
{
    const auto project = ExtractProjGuid(path);
    // AccessOf reads only the enterprise of the principal, so the other fields can keep their
    // defaults.
    Principal principal;
    principal.enterpriseId = enterpriseId;
    // Paths outside a project folder pass, and so do those of a project that does not exist yet,
    // which lets resources be uploaded ahead of the project.
    return project.empty() || AccessOf(store, project, principal) != ProjectAccess::Foreign;
}

std::string ResourcePathProblem(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return "path must start with /";
    if (path.size() > maxPathBytes)
        return "path longer than 1024 bytes";
    // A std::string can carry a NUL in the middle, so it has to be looked for explicitly.
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return "path holds \\ or NUL";
    // Starts behind the leading "/" and takes one segment per turn. "/a//b" is refused at its
    // empty second segment. "/a/" is refused as well: at reaches the end of the string, where
    // substr is still legal and returns "", so a good path names a file and not a folder.
    std::size_t at = 1;
    while (true) {
        const auto end = path.find('/', at);
        const auto segment = path.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (segment.empty() || segment == "." || segment == "..")
            return "path holds an empty, . or .. segment";
        if (end == std::string::npos)
            return {};
        at = end + 1;
    }
}

void RecordResourceArrival(ServiceContext& context, const UploadSlot& slot, const StoredObject& object)
{
    Store& store = context.store;
    // The old object id must be read before the upsert below overwrites it.
    std::string previous;
    {
        auto statement = store.Prepare("SELECT object_id FROM resources WHERE enterprise_id = ? AND path = ?");
        statement.BindAll(slot.enterpriseId, slot.target);
        if (statement.Step())
            previous = statement.Text(0);
    }
    // A repeated upload to the same path replaces the content data in place and sets recorded back
    // to 0, so the new content needs its own upload record. MD5 and size are those of the raw
    // content, also when the object is held gzipped.
    store
        .Prepare("INSERT INTO resources(path, project_id, enterprise_id, object_id, md5, size, gzip, recorded, "
                 "updated) VALUES(?, ?, ?, ?, ?, ?, ?, 0, ?) ON CONFLICT(enterprise_id, path) DO UPDATE SET "
                 "project_id = excluded.project_id, object_id = excluded.object_id, md5 = excluded.md5, "
                 "size = excluded.size, gzip = excluded.gzip, recorded = 0, updated = excluded.updated")
        .BindAll(slot.target, slot.projectId, slot.enterpriseId, object.id, object.rawMd5,
                 static_cast<std::int64_t>(object.rawSize), std::int64_t(object.gzip ? 1 : 0), context.clock.Now())
        .Run();
    // Uploading the same object again leaves the id unchanged, and then there is nothing to clean
    // up. This has to follow the upsert, since until then the path itself still refers to the
    // previous object.
    if (previous != object.id)
        context.objects.RemoveIfUnreferenced(store, previous);
}

// An UPDATE only, so an unknown path is silently left alone; saveRecords looks each path up first
// and answers 404. The size given here replaces the one measured on arrival, while the MD5 stays.
void MarkResourceRecorded(Store& store, std::int64_t enterpriseId, const std::string& path, std::int64_t size,
                          const std::string& projectId)
{
    store.Prepare("UPDATE resources SET size = ?, project_id = ?, recorded = 1 WHERE enterprise_id = ? AND path = ?")
        .BindAll(size, projectId, enterpriseId, path)
        .Run();
}

void ResourceService::Register(Router& router)
{
    // Puts the common prefix and the credential requirement on every route, so a new route added
    // through it cannot miss them.
    const auto add = [&](const char* method, const char* path, std::function<CloudReply(Call&)> handler) {
        router.Add(method, std::string("/v1.0/service/rf/resource/") + path, Access::Credential, std::move(handler));
    };
    add("POST", "postForUploadResourceUrlList", [this](Call& call) { return uploadUrls(call); });
    add("POST", "batchSaveUploadRecord", [this](Call& call) { return saveRecords(call); });
    add("POST", "batchDelete", [this](Call& call) { return deletePaths(call); });
    add("POST", "deleteByPathDir", [this](Call& call) { return deleteFolder(call); });
    add("GET", "listByPathDir", [this](Call& call) { return listFolder(call, true); });
    // The ND routes share the handlers of their counterparts; the flag turns the MD5 off, and for
    // listByPathsND the size too.
    add("GET", "listByPathDirND", [this](Call& call) { return listFolder(call, false); });
    add("POST", "listByPaths", [this](Call& call) { return listPaths(call, true); });
    add("POST", "listByPathsND", [this](Call& call) { return listPaths(call, false); });
}

CloudReply ResourceService::uploadUrls(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body) || !body.is_array())
        return BadRequest("body must be an array of {\"md5\",\"path\"}");
    // Slots are only collected in this loop. A bad entry at any position returns before one is
    // issued, so the client never holds part of a batch.
    std::vector<UploadSlot> slots;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto& entry = body.at(i);
        const auto md5 = TextMember(entry, "md5");
        const auto path = TextMember(entry, "path");
        if (!md5 || !path)
            return BadRequest("entry " + std::to_string(i) + " without md5 or path");
        if (const auto problem = ResourcePathProblem(*path); !problem.empty())
            return BadRequest(problem + ": " + *path);
        if (!MayWriteResource(context_.store, *path, call.principal.enterpriseId))
            return NoPermission();
        UploadSlot slot;
        slot.purpose = "res";
        slot.target = *path;
        slot.projectId = ExtractProjGuid(*path);
        // Lowered here, as saveRecords lowers the client's MD5 too; comparisons are by plain text.
        slot.md5 = lowerCase(*md5);
        // Only the exact text "gzip" marks compressed content; a missing or different type means
        // raw.
        slot.gzip = TextMember(entry, "type").value_or("") == "gzip";
        // With a lifetime of 600 and a clock at 1000, the slot expires at 1600. The configuration
        // is read per entry, so a changed lifetime applies without a restart.
        slot.expires = context_.clock.Now() + context_.config.Get().urlTtlSeconds;
        slots.push_back(slot);
    }
    Transaction transaction(context_.store);
    auto targets = web::json::value::array(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        // The slot's id is not set in the loop above, so it may be read for the put path only
        // after IssueUploadSlot has handled the slot. Target i answers entry i of the request.
        const auto token = IssueUploadSlot(context_.store, slots[i], call.principal);
        targets[i] = UploadTarget(context_.publicUrl + "/oss", "/put/" + slots[i].id, token);
    }
    transaction.Commit();
    return Ok(targets);
}

CloudReply ResourceService::saveRecords(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body) || !body.is_array())
        return BadRequest("body must be an array of upload records");
    struct Record
    {
        std::string path;
        std::int64_t size;
        std::string projectId;
    };
    // Filled while every entry is checked; writing starts only when the whole list has passed.
    std::vector<Record> records;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto& entry = body.at(i);
        const auto md5 = TextMember(entry, "md5");
        const auto path = TextMember(entry, "path");
        const auto size = IntegerMember(entry, "size");
        if (!md5 || !path || !size)
            return BadRequest("entry " + std::to_string(i) + " needs \"md5\", \"path\" and an integer \"size\"");
        const auto stored = findResource(context_.store, *path, call.principal.enterpriseId);
        if (!stored)
            return Fail(404, "resource not uploaded: " + *path);
        // Guards against confirming the wrong content, for instance when another upload to the
        // same path arrived in between.
        if (stored->md5 != lowerCase(*md5))
            return BadRequest("md5 mismatch: " + *path);
        // A projectId sent by the client wins over the one in the path, which is why ownership is
        // checked again here: the path's project may have been checked at upload time, but not
        // this one.
        const auto projectId = TextMember(entry, "projectId").value_or(ExtractProjGuid(*path));
        if (!projectId.empty() && AccessOf(context_.store, projectId, call.principal) == ProjectAccess::Foreign)
            return NoPermission();
        records.push_back({*path, *size, projectId});
    }
    Transaction transaction(context_.store);
    for (const auto& record : records)
        MarkResourceRecorded(context_.store, call.principal.enterpriseId, record.path, record.size, record.projectId);
    transaction.Commit();
    return OkWithoutData();
}

CloudReply ResourceService::deletePaths(Call& call)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    // A JSON null counts as an empty list and succeeds without deleting; any other body that is
    // not an array of texts is refused.
    const auto paths = body.is_null() ? std::optional<std::vector<std::string>>(std::vector<std::string>()) : TextArray(body);
    if (!paths)
        return BadRequest("body must be an array of paths");
    Transaction transaction(context_.store);
    // Paths without a resource are skipped, so a repeated request succeeds, and so does a path
    // listed twice: the second lookup finds nothing.
    for (const auto& path : *paths)
        if (const auto stored = findResource(context_.store, path, call.principal.enterpriseId))
            removeResource(context_, call.principal.enterpriseId, path, stored->objectId);
    transaction.Commit();
    return OkWithoutData();
}

CloudReply ResourceService::deleteFolder(Call& call)
{
    const auto folder = call.target.query.Get("path");
    // Either value would become the prefix "/", which matches every resource of the enterprise.
    if (folder.empty() || folder == "/")
        return BadRequest("path must name a folder");
    const auto prefix = folderPrefix(folder);
    // Collected first, so that the SELECT is finished before rows of the table it reads are
    // deleted.
    std::vector<std::pair<std::string, std::string>> doomed;
    {
        // Compares the first characters literally instead of using LIKE, where the "_" in "proj_"
        // would match any character. ?2 appears twice but is bound once.
        auto statement = context_.store.Prepare(
            "SELECT path, object_id FROM resources WHERE enterprise_id = ? AND substr(path, 1, length(?2)) = ?2");
        statement.BindAll(call.principal.enterpriseId, prefix);
        while (statement.Step())
            doomed.emplace_back(statement.Text(0), statement.Text(1));
    }
    Transaction transaction(context_.store);
    for (const auto& [path, objectId] : doomed)
        removeResource(context_, call.principal.enterpriseId, path, objectId);
    transaction.Commit();
    return OkWithoutData();
}

namespace {

// Builds one list entry with a freshly signed link. The link runs out urlTtlSeconds after the
// listing, so a client has to list again and not keep old entries.
web::json::value listing(ServiceContext& context, const Listed& resource, bool withMd5, bool withSize)
{
    const auto secret = context.store.Meta("server_secret");
    const auto expires = context.clock.Now() + context.config.Get().urlTtlSeconds;
    auto entry = web::json::value::object();
    entry["path"] = web::json::value::string(resource.path);
    if (withMd5)
        entry["md5"] = web::json::value::string(resource.md5);
    if (withSize)
        entry["size"] = web::json::value::number(resource.size);
    entry["downloadUrl"] = web::json::value::string(context.publicUrl + "/oss");
    entry["downloadPath"] = web::json::value::string(SignedObjectPath(secret, resource.objectId, "", expires));
    return entry;
}

} // namespace

CloudReply ResourceService::listFolder(Call& call, bool withMd5)
{
    const auto folder = call.target.query.Get("path");
    // Unlike deleteFolder, an empty folder is allowed and lists everything, since each good path
    // starts with "/".
    const auto prefix = folder.empty() ? std::string("/") : folderPrefix(folder);
    auto statement = context_.store.Prepare(
        "SELECT path, md5, size, object_id FROM resources WHERE enterprise_id = ? AND substr(path, 1, length(?2)) = ?2 "
        "ORDER BY path");
    statement.BindAll(call.principal.enterpriseId, prefix);
    // Gathered before the entries are built, because listing() queries the store again for each of
    // them.
    std::vector<Listed> found;
    while (statement.Step())
        found.push_back({statement.Text(0), statement.Text(1), statement.Int(2), statement.Text(3)});
    auto list = web::json::value::array(found.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        list[i] = listing(context_, found[i], withMd5, true);
    return Ok(list);
}

CloudReply ResourceService::listPaths(Call& call, bool withMd5)
{
    web::json::value body;
    if (!call.JsonBody(body))
        return BadRequest("body is not JSON");
    const auto paths = TextArray(body);
    if (!paths)
        return BadRequest("body must be an array of paths");
    auto list = web::json::value::array(paths->size());
    for (std::size_t i = 0; i < paths->size(); ++i) {
        const auto stored = findResource(context_.store, (*paths)[i], call.principal.enterpriseId);
        // One unknown path fails the whole request; otherwise entry i of the reply belongs to path
        // i.
        if (!stored)
            return NotFound("resource", (*paths)[i]);
        // The flag is passed for both MD5 and size, so the ND form returns just path and link,
        // whereas listFolder always includes the size.
        list[i] = listing(context_, *stored, withMd5, withMd5);
    }
    return Ok(list);
}

} // namespace LocalCloud
