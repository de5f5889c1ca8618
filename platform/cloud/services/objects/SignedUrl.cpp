/*
 * Makes and checks download URLs without keeping a record of them: the expiry travels in the query
 * beside an HMAC over the object id and that expiry. Building and checking share one signature
 * function, so a change to the signed text invalidates URLs already handed out. The name in the
 * path is not signed.
 */
#include "platform/cloud/services/objects/SignedUrl.h"

#include <cpprest/base_uri.h>

#include "platform/cloud/Crypto.h"

namespace LocalCloud {

namespace {

std::string signature(const std::string& secret, const std::string& objectId, const std::string& expires)
{
    return HmacSha256Hex(secret, objectId + "\n" + expires);
}

// A number of 18 digits fits in 64 bits, so std::stoll cannot overflow on text that passed.
bool isDecimal(const std::string& text)
{
    return !text.empty() && text.size() <= 18 && text.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::string SignedObjectPath(const std::string& secret, const std::string& objectId, const std::string& name,
                             std::int64_t expires)
{
    const std::string exp = std::to_string(expires);
    std::string path = "/get/" + objectId;
    if (!name.empty())
        path += "/" + web::uri::encode_data_string(name);
    return path + "?exp=" + exp + "&sig=" + signature(secret, objectId, exp);
}

std::string SignedObjectUrl(const std::string& publicUrl, const std::string& secret, const std::string& objectId,
                            const std::string& name, std::int64_t expires)
{
    return publicUrl + "/oss" + SignedObjectPath(secret, objectId, name, expires);
}

SignatureCheck CheckObjectSignature(const std::string& secret, const std::string& objectId, const QueryParams& query,
                                    std::int64_t now)
{
    const std::string exp = query.Get("exp");
    if (!isDecimal(exp) || !ConstantTimeEqual(query.Get("sig"), signature(secret, objectId, exp)))
        return SignatureCheck::Bad;
    // The URL is already expired in the second it names: with exp 1000 it is valid at 999 and
    // expired at 1000.
    return std::stoll(exp) > now ? SignatureCheck::Valid : SignatureCheck::Expired;
}

} // namespace LocalCloud
