#pragma once

#include <string>

#include "platform/dwgworks/detail/Drawing.h"

// Tolerant readers of record fields: a missing field, or one of another type,
// gives the fallback.
namespace DwgWorks::detail {

double number(const Json& record, const char* key, double fallback = 0);
int integer(const Json& record, const char* key, int fallback = 0);
bool flag(const Json& record, const char* key, bool fallback = false);
std::string text(const Json& record, const char* key);
// {x, y, z} with missing coordinates 0.
Point3 point(const Json& record, const char* key);
Point3 pointOf(const Json& value);
// The array under the key, or an empty one.
const Json& array(const Json& record, const char* key);

}  // namespace DwgWorks::detail
