#pragma once

#include <cpprest/json.h>

#include <string>

#include "platform/cloud/http/QueryParams.h"

namespace LocalCloud {

constexpr const char* redacted = "***";

// Names whose values are credentials or secrets: access_token, token, secret,
// password, sig, signature, ticket, cookie, key, lt (any case, also as part of
// a longer name such as "appSecret").
bool IsSecretName(const std::string& name);

// The segment after every "/s/" replaced by "***" (editor-session keys in URLs).
std::string RedactKeyUrls(const std::string& text);

// "k=v&…" with secret values replaced and key-bearing URLs redacted.
std::string RedactQuery(const QueryParams& query);

// A copy with the values of secret members replaced and key-bearing URLs redacted.
web::json::value RedactJson(const web::json::value& value);

} // namespace LocalCloud
