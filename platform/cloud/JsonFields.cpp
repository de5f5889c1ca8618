/*
 * Reads typed values out of JSON without throwing on a wrong shape, and checks the length of
 * names.
 */
#include "platform/cloud/JsonFields.h"

namespace LocalCloud {

std::optional<std::string> TextMember(const web::json::value& object, const char* name)
{
    if (!object.is_object() || !object.has_field(name) || !object.at(name).is_string())
        return std::nullopt;
    return object.at(name).as_string();
}

std::optional<std::int64_t> IntegerMember(const web::json::value& object, const char* name)
{
    if (!object.is_object() || !object.has_field(name) || !object.at(name).is_integer())
        return std::nullopt;
    return object.at(name).as_number().to_int64();
}

// One element that is not a string rejects the whole array; an empty array gives an empty list,
// which differs from none.
std::optional<std::vector<std::string>> TextArray(const web::json::value& value)
{
    if (!value.is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& element : value.as_array()) {
        if (!element.is_string())
            return std::nullopt;
        texts.push_back(element.as_string());
    }
    return texts;
}

// Unparsable text becomes an empty object, so member lookups on it simply find nothing.
web::json::value ParseStored(const std::string& text)
{
    std::error_code error;
    auto value = web::json::value::parse(text, error);
    return error ? web::json::value::object() : value;
}

// Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx): "é" is C3 A9 and counts once,
// so 255 of them pass with 510 bytes.
bool IsBoundedName(const std::string& utf8)
{
    std::size_t characters = 0;
    for (const unsigned char byte : utf8)
        characters += (byte & 0xC0) != 0x80 ? 1 : 0;
    return characters <= maxNameCharacters;
}

} // namespace LocalCloud
