#pragma once

#include <cpprest/json.h>

#include <string>

namespace LocalCloud {

class Store;

// What the service holds of a project, for tests: its record (null when it
// does not exist), row ids and versions by kind, resources, store files with
// their extraction state, and conversions with their states and errors.
web::json::value InspectProject(Store& store, const std::string& projectId);

} // namespace LocalCloud
