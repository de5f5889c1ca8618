#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <string>

namespace LocalCloud {

class Store;

// The enterprise's organisation tree: the enterprise itself (type 1) at the
// root, its departments below it as seeded. Each node is
// {"value","name","type","parId","children":[…]}; type 2 marks a project
// department.
web::json::value OrganisationTree(Store& store, std::int64_t enterpriseId);

// The enterprise's projects of the type ("BIM" or "DWG") as the BIM-relation
// lists show them: {"deptId","halvo3dId",nameKey,"ppid","projType"} and, with
// withSize, "projectSize"; in the order they were created.
web::json::value RelatedProjects(Store& store, std::int64_t enterpriseId, const std::string& type,
                                 const char* nameKey, bool withSize);

} // namespace LocalCloud
