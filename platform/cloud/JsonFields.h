#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LocalCloud {

// The member's text, none when absent or not a string.
std::optional<std::string> TextMember(const web::json::value& object, const char* name);
// The member's integer, none when absent or not an integer number.
std::optional<std::int64_t> IntegerMember(const web::json::value& object, const char* name);
// The texts of an array of strings; none when the value is not such an array.
std::optional<std::vector<std::string>> TextArray(const web::json::value& value);
// Parses stored JSON text (documents written by the service itself).
web::json::value ParseStored(const std::string& text);

// Names (of conversions, projects, scene projects) are at most 255 characters.
constexpr std::size_t maxNameCharacters = 255;
bool IsBoundedName(const std::string& utf8);
// Ids are at most 1024 bytes, so that a GET naming one, percent-encoded, stays within the request line.
constexpr std::size_t maxIdBytes = 1024;

} // namespace LocalCloud
