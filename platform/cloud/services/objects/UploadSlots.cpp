/*
 * Creates upload slots and decides whether a PUT may use one. The token is returned once and its
 * hash is what gets stored, so a check hashes the presented token and compares the two. Finding a
 * slot usable does not reserve it; it stays usable until it expires or an object id is written to
 * its row.
 */
#include "platform/cloud/services/objects/UploadSlots.h"

#include "platform/cloud/Crypto.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

// The caller fills in purpose, target, project, md5, gzip and expiry beforehand; the id,
// enterprise and user are overwritten here.
std::string IssueUploadSlot(Store& store, UploadSlot& slot, const Principal& principal)
{
    const std::string token = RandomKey();
    slot.id = RandomSaltHex();
    slot.enterpriseId = principal.enterpriseId;
    slot.userId = principal.userId;
    store
        .Prepare("INSERT INTO slots(id, purpose, target, project_id, md5, gzip, token_hash, expires, enterprise_id, "
                 "user_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .BindAll(slot.id, slot.purpose, slot.target, slot.projectId, slot.md5, std::int64_t(slot.gzip ? 1 : 0),
                 Sha256Hex(token), slot.expires, slot.enterpriseId, slot.userId)
        .Run();
    return token;
}

std::optional<UploadSlot> UsableSlot(Store& store, const std::string& id, const std::string& token, std::int64_t now,
                                     SlotRefusal& refusal)
{
    auto statement = store.Prepare(
        "SELECT purpose, target, project_id, md5, gzip, token_hash, expires, enterprise_id, user_id, "
        "COALESCE(object_id, '') FROM slots WHERE id = ?");
    statement.BindAll(id);
    // A set object id marks a used slot, which is answered just like an unknown one.
    if (!statement.Step() || !statement.Text(9).empty()) {
        refusal = {404, "no such upload"};
        return std::nullopt;
    }
    if (!ConstantTimeEqual(Sha256Hex(token), statement.Text(5))) {
        refusal = {403, "bad upload token"};
        return std::nullopt;
    }
    UploadSlot slot;
    slot.id = id;
    slot.purpose = statement.Text(0);
    slot.target = statement.Text(1);
    slot.projectId = statement.Text(2);
    slot.md5 = statement.Text(3);
    slot.gzip = statement.Int(4) != 0;
    slot.expires = statement.Int(6);
    slot.enterpriseId = statement.Int(7);
    slot.userId = statement.Int(8);
    // Expiry comes after the token check, so only a holder of the token learns that the slot has
    // run out. With expires at 1000, a PUT at 1000 is refused.
    if (slot.expires <= now) {
        refusal = {410, "upload url expired"};
        return std::nullopt;
    }
    return slot;
}

web::json::value UploadTarget(const std::string& uploadUrl, const std::string& uploadPath, const std::string& token)
{
    const auto header = [](const char* name, const std::string& value) {
        auto entry = web::json::value::object();
        entry["name"] = web::json::value::string(name);
        entry["value"] = web::json::value::string(value);
        return entry;
    };
    auto target = web::json::value::object();
    target["uploadUrl"] = web::json::value::string(uploadUrl);
    target["uploadPath"] = web::json::value::string(uploadPath);
    auto headers = web::json::value::array(2);
    // This name must stay the one the upload handler looks up, which it spells in lower case.
    headers[0] = header("X-LC-Upload-Token", token);
    headers[1] = header("Content-Type", "application/octet-stream");
    target["headers"] = headers;
    return target;
}

} // namespace LocalCloud
