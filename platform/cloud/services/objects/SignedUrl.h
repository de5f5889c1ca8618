#pragma once

#include <cstdint>
#include <string>

#include "platform/cloud/http/QueryParams.h"

namespace LocalCloud {

// The path of a stored object's download URL below "<pub>/oss":
// "/get/<id>[/<name>]?exp=<unix>&sig=<hex HMAC-SHA256(secret, id "\n" exp)>".
std::string SignedObjectPath(const std::string& secret, const std::string& objectId, const std::string& name,
                             std::int64_t expires);

// The whole download URL: "<publicUrl>/oss" followed by the signed path.
std::string SignedObjectUrl(const std::string& publicUrl, const std::string& secret, const std::string& objectId,
                            const std::string& name, std::int64_t expires);

// How long URLs of model templates and update packages stay valid: a day,
// since their downloads are large and may be resumed.
constexpr std::int64_t packageUrlSeconds = 86400;

enum class SignatureCheck { Valid, Bad, Expired };

// Checks the exp and sig of a download request for the object at time now.
SignatureCheck CheckObjectSignature(const std::string& secret, const std::string& objectId, const QueryParams& query,
                                    std::int64_t now);

} // namespace LocalCloud
