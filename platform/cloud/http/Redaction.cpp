/*
 * Produces copies of URLs, queries and JSON with secrets masked, leaving the input untouched.
 * IsSecretName decides by a member's name, RedactKeyUrls by the text itself, and the query and
 * JSON versions combine both.
 */
#include "platform/cloud/http/Redaction.h"

#include <algorithm>
#include <cctype>

#include "platform/cloud/http/AsciiCase.h"

namespace LocalCloud {

bool IsSecretName(const std::string& name)
{
    const std::string lower = lowerCase(name);
    for (const char* part : {"token", "secret", "password", "passwd", "ticket", "cookie", "key", "signature"})
        if (lower.find(part) != std::string::npos)
            return true;
    // These two must match the whole name, because as parts they would also hit names such as
    // "design" or "result".
    return lower == "sig" || lower == "lt";
}

std::string RedactKeyUrls(const std::string& text)
{
    std::string result;
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = text.find("/s/", at);
        if (found == std::string::npos)
            break;
        result.append(text, at, found + 3 - at);
        const std::size_t end = text.find_first_of("/?#&\" ", found + 3);
        result += redacted;
        at = end == std::string::npos ? text.size() : end;
    }
    result.append(text, at, std::string::npos);
    return result;
}

std::string RedactQuery(const QueryParams& query)
{
    std::string text;
    for (const auto& [name, value] : query.Items()) {
        if (!text.empty())
            text += "&";
        text += RedactKeyUrls(name) + "=" + (IsSecretName(name) ? redacted : RedactKeyUrls(value));
    }
    return text;
}

web::json::value RedactJson(const web::json::value& value)
{
    if (value.is_string())
        return web::json::value::string(RedactKeyUrls(value.as_string()));
    if (value.is_array()) {
        auto copy = web::json::value::array(value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
            copy[i] = RedactJson(value.at(i));
        return copy;
    }
    if (value.is_object()) {
        auto copy = web::json::value::object();
        // A secret name masks its whole value, even an object or array, without descending into
        // it. Other members are handled recursively, and numbers, booleans and null come back as
        // they are.
        for (const auto& [name, member] : value.as_object())
            copy[RedactKeyUrls(name)] = IsSecretName(name) ? web::json::value::string(redacted) : RedactJson(member);
        return copy;
    }
    return value;
}

} // namespace LocalCloud
