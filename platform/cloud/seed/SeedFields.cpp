#include "platform/cloud/seed/SeedFields.h"

#include "platform/cloud/JsonFields.h"
#include "platform/cloud/store/Store.h"

namespace LocalCloud {

std::string RequiredText(const web::json::value& item, const char* name, const char* section)
{
    const auto text = TextMember(item, name);
    if (!text || text->empty())
        throw SeedError(std::string(section) + ": needs \"" + name + "\" (text)");
    return *text;
}

std::int64_t RequiredInteger(const web::json::value& item, const char* name, const char* section)
{
    const auto number = IntegerMember(item, name);
    if (!number)
        throw SeedError(std::string(section) + ": needs \"" + name + "\" (integer)");
    return *number;
}

bool FlagMember(const web::json::value& item, const char* name, bool fallback)
{
    return item.has_field(name) && item.at(name).is_boolean() ? item.at(name).as_bool() : fallback;
}

double RealMember(const web::json::value& item, const char* name)
{
    return item.has_field(name) && item.at(name).is_number() ? item.at(name).as_double() : 0.0;
}

void ForEachEntry(const web::json::value& seed, const char* section,
                  const std::function<void(const web::json::value&)>& apply)
{
    if (!seed.has_field(section))
        return;
    const auto& items = seed.at(section);
    if (!items.is_array())
        throw SeedError(std::string(section) + " is not an array");
    for (const auto& item : items.as_array()) {
        if (!item.is_object())
            throw SeedError(std::string(section) + ": an entry is not an object");
        apply(item);
    }
}

std::int64_t SeededUserId(Store& store, const std::string& name)
{
    auto statement = store.Prepare("SELECT id FROM users WHERE name = ?");
    statement.BindAll(name);
    if (!statement.Step())
        throw SeedError("unknown user " + name);
    return statement.Int(0);
}

} // namespace LocalCloud
