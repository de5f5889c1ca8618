/*
 * Looks up a key in a JSON record and converts its value, giving a default instead of throwing
 * when the value does not fit. The lookups share one helper, which gives null both for a record
 * that is no object and for an absent key. Integers are read as doubles first, and points as three
 * separate numbers.
 */
#include "platform/dwgworks/detail/JsonFields.h"

#include <cmath>
#include <limits>

namespace DwgWorks::detail {
namespace {

const Json* field(const Json& record, const char* key)
{
    if (!record.is_object()) return nullptr;
    const auto found = record.find(key);
    return found == record.end() ? nullptr : &*found;
}

}  // namespace

double number(const Json& record, const char* key, double fallback)
{
    const Json* value = field(record, key);
    if (!value || !value->is_number()) return fallback;
    const double result = value->get<double>();
    return std::isfinite(result) ? result : fallback;
}

int integer(const Json& record, const char* key, int fallback)
{
    const double value = number(record, key, fallback);
    // The range is checked before the cast because converting an out-of-range double to int is
    // undefined: 3e9 gives the fallback, while 2.9 is cut to 2.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(value);
}

bool flag(const Json& record, const char* key, bool fallback)
{
    const Json* value = field(record, key);
    if (!value) return fallback;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    return fallback;
}

std::string text(const Json& record, const char* key)
{
    const Json* value = field(record, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

Point3 pointOf(const Json& value)
{
    return {number(value, "x"), number(value, "y"), number(value, "z")};
}

Point3 point(const Json& record, const char* key)
{
    const Json* value = field(record, key);
    return value ? pointOf(*value) : Point3{};
}

const Json& array(const Json& record, const char* key)
{
    // Static because the function returns a reference; an array that is found is a reference into
    // the record, so it is valid only while the record lives.
    static const Json empty = Json::array();
    const Json* value = field(record, key);
    return value && value->is_array() ? *value : empty;
}

}  // namespace DwgWorks::detail
