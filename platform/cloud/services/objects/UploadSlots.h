#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cloud/http/Principal.h"

namespace LocalCloud {

class Store;

// A single-use upload capability: PUT "/oss/put/<id>" with the token.
struct UploadSlot
{
    std::string id;
    std::string purpose; // "res", "db" or "vxm"
    std::string target;  // resource path or store type
    std::string projectId;
    std::string md5;     // of the bytes to arrive
    bool gzip = false;
    std::int64_t expires = 0;
    std::int64_t enterpriseId = 0;
    std::int64_t userId = 0;
    std::string objectId; // set once the upload arrived
};

// Why a PUT may not use a slot, as the plain status and text it is refused with.
struct SlotRefusal
{
    int status;
    std::string text;
};

// Records a new slot for the principal and returns its upload token.
std::string IssueUploadSlot(Store& store, UploadSlot& slot, const Principal& principal);

// The slot the PUT names, or why not: 404 "no such upload" (unknown or used),
// 403 "bad upload token", 410 "upload url expired".
std::optional<UploadSlot> UsableSlot(Store& store, const std::string& id, const std::string& token, std::int64_t now,
                                     SlotRefusal& refusal);

// {"uploadUrl":base,"uploadPath":path,"headers":[{"name":"X-LC-Upload-Token","value":token},
//  {"name":"Content-Type","value":"application/octet-stream"}]}
web::json::value UploadTarget(const std::string& uploadUrl, const std::string& uploadPath, const std::string& token);

} // namespace LocalCloud
