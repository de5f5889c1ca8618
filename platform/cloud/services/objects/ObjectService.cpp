/*
 * Takes uploads into issued slots and serves stored objects by signed URL. RefuseUpload can turn
 * an upload away before its body is read, and the upload handler repeats the same checks, since
 * the slot or its target may change in between. The bytes then go from a temporary file through
 * the digest checks into the object store, and the slot is marked used in the same transaction. A
 * download checks the signature first, then looks up the object and replies with its file.
 */
#include "platform/cloud/services/objects/ObjectService.h"

#include <filesystem>
#include <fstream>

#include "platform/cloud/Clock.h"
#include "platform/cloud/http/FileReply.h"
#include "platform/cloud/services/objects/SignedUrl.h"
#include "platform/cloud/services/objects/UploadSlots.h"
#include "platform/cloud/services/project/Projects.h"
#include "platform/cloud/services/project/ResourceService.h"
#include "platform/cloud/services/project/StoreFileService.h"
#include "platform/cloud/store/FileDigest.h"
#include "platform/cloud/store/ObjectStore.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

namespace {

// Removes the file when it was not adopted.
class TempFile
{
public:
    // Hold one instance per path, since the destructor removes whatever file the path names.
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile()
    {
        // The error code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// "img/a.png" gives "a.png"; a path without a slash is returned whole, and one ending in a slash
// gives an empty name.
std::string lastSegment(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool ObjectService::IsUpload(const CloudRequest& request, const RequestTarget& target)
{
    return request.method == "PUT" && target.segments.size() == 3 && target.segments[0] == "oss" &&
           target.segments[1] == "put";
}

// Reads the third path segment unchecked, so call it only when IsUpload held for the same request.
std::optional<CloudReply> ObjectService::RefuseUpload(const CloudRequest& request, const RequestTarget& target)
{
    SlotRefusal refusal;
    const auto slot = UsableSlot(context_.store, target.segments[2], request.Header("x-lc-upload-token"),
                                 context_.clock.Now(), refusal);
    if (!slot)
        return TextReply(refusal.status, refusal.text);
    return refuseTarget(*slot);
}

std::optional<CloudReply> ObjectService::refuseTarget(const UploadSlot& slot)
{
    // Ownership is checked again as the bytes arrive: the project or the path
    // may have become another enterprise's since the slot was issued.
    Principal principal;
    principal.enterpriseId = slot.enterpriseId;
    // An absent project does not count as foreign, so an upload may arrive for a project that has
    // no row yet.
    const bool foreignProject =
        !slot.projectId.empty() && AccessOf(context_.store, slot.projectId, principal) == ProjectAccess::Foreign;
    if (foreignProject || (slot.purpose == "res" && !MayWriteResource(context_.store, slot.target, slot.enterpriseId)))
        return TextReply(403, "no permission");
    return std::nullopt;
}

void ObjectService::Register(Router& router)
{
    router.Add("PUT", "/oss/put/{slot}", Access::Open, [this](Call& call) { return upload(call); });
    router.AddReader("GET", "/oss/get/{object}", [this](Call& call) { return download(call); });
    router.AddReader("GET", "/oss/get/{object}/{name}", [this](Call& call) { return download(call); });
}

CloudReply ObjectService::upload(Call& call)
{
    Store& store = context_.store;
    SlotRefusal refusal;
    const auto slot = UsableSlot(store, call.captures[0], call.request.Header("x-lc-upload-token"),
                                 context_.clock.Now(), refusal);
    if (!slot)
        return TextReply(refusal.status, refusal.text);
    if (const auto refused = refuseTarget(*slot))
        return *refused;
    // The body is in its spool file, or (in-process calls) in memory.
    const TempFile file(call.request.bodyFile.empty() ? context_.objects.TempPath() : call.request.bodyFile);
    if (call.request.bodyFile.empty() && !writeFile(file.path(), call.request.body))
        return TextReply(500, "cannot store the upload");
    ContentDigest stored;
    if (!DigestFile(file.path(), stored))
        return TextReply(500, "cannot read the upload");
    // The slot's md5 is that of the bytes as sent, so a gzip upload is compared before it is
    // unpacked.
    if (stored.md5 != slot->md5)
        return TextReply(400, "md5 mismatch");
    // For a plain upload the raw md5 and size equal the stored ones; for gzip, GunzipFile replaces
    // them with its own result.
    ContentDigest content = stored;
    if (slot->gzip && GunzipFile(file.path(), "", content) != GunzipResult::Ok)
        return TextReply(400, "bad gzip");

    StoredObject object;
    object.name = slot->purpose == "db" ? slot->projectId + ".db3.gz" : lastSegment(slot->target);
    object.size = stored.size;
    object.md5 = stored.md5;
    object.gzip = slot->gzip;
    object.rawMd5 = content.md5;
    object.rawSize = content.size;
    Transaction transaction(store);
    const auto adopted = context_.objects.Adopt(store, file.path(), object, context_.clock.Now());
    if (!adopted)
        return TextReply(500, "cannot store the upload");
    // Once the object id is set, UsableSlot answers 404 for this slot, which is what limits it to
    // one upload. The id is committed together with the adopted object and the arrival record.
    store.Prepare("UPDATE slots SET object_id = ? WHERE id = ?").BindAll(adopted->id, slot->id).Run();
    if (slot->purpose == "res")
        RecordResourceArrival(context_, *slot, *adopted);
    else if (slot->purpose == "db")
        RecordStoreArrival(context_, *slot, *adopted);
    transaction.Commit();
    return JsonReply(200, web::json::value::parse(R"({"code":200})"));
}

CloudReply ObjectService::download(Call& call)
{
    const auto& id = call.captures[0];
    // Checked before the lookup, so a request without a valid signature gets a 403 whether or not
    // the object exists.
    switch (CheckObjectSignature(context_.store.ServerSecret(), id, call.target.query, context_.clock.Now())) {
    case SignatureCheck::Bad:
        return TextReply(403, "bad signature");
    case SignatureCheck::Expired:
        return TextReply(403, "url expired");
    case SignatureCheck::Valid:
        break;
    }
    const auto object = context_.objects.FindCommitted(context_.store, id);
    // The signature does not cover the name, so a name in the URL must equal the stored one; the
    // route without a name skips that comparison.
    if (!object || (call.captures.size() > 1 && call.captures[1] != object->name))
        return TextReply(404, "no such object");
    return FileReply(call.request, context_.objects.PathOf(id), object->size, ContentTypeOf(object->name),
                     object->gzip);
}

} // namespace LocalCloud
