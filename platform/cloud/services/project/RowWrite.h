#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <optional>
#include <string>

namespace LocalCloud {

class Store;

struct WrittenRow
{
    std::int64_t version = 0;
    // The history entry of a project row.
    std::optional<std::int64_t> history;
};

// The document without "version" and the server keys of project records.
web::json::value WithoutServerKeys(const web::json::value& doc);

// Stores one row (inserted or replaced) with the next version. A project row
// also gives the project its type and name and gets a history entry. Call
// inside a transaction, with the project made.
WrittenRow WriteRow(Store& store, const std::string& kind, const std::string& projectId, const std::string& id,
                    const web::json::value& doc, std::int64_t now, const std::string& by);

} // namespace LocalCloud
