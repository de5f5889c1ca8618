#pragma once

#include <string>

#include "core/tool/util/CZKTLJson.h"

// JSON documents read from and written as UTF-8 text directly, for text that
// is stored or sent as UTF-8 and never needs to be wide.
namespace ZKSmartTool {

// The compact text of Serialize, as UTF-8.
std::string SerializeUtf8(const CZKTLJson& doc);
// Parses as CZKTLJson::Parse does; false, with `target` unchanged, on a syntax error.
bool ParseUtf8(const std::string& text, CZKTLJson& target);
// The text of the string member `key` as stored, "" when `doc` is no object or
// the member is missing or no string. Unlike AsUtf8Str it takes no detour
// through wide text, so stored bytes that are not valid UTF-8 are kept.
std::string MemberUtf8(const CZKTLJson& doc, const std::string& key);

}  // namespace ZKSmartTool
