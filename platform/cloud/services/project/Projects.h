#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cloud/http/Principal.h"

namespace LocalCloud {

class Store;

// The kind word of project rows.
constexpr const char* projectKind = "project";

struct ProjectInfo
{
    std::string id;
    std::int64_t enterpriseId = 0;
    std::string type;
    std::string name;
    std::string appId;
    std::int64_t createdBy = 0;
    std::int64_t created = 0;
    std::int64_t updatedBy = 0;
    std::int64_t updated = 0;
    std::int64_t size = 0;
};

enum class ProjectAccess { Absent, Own, Foreign };

std::optional<ProjectInfo> FindProject(Store& store, const std::string& id);
ProjectAccess AccessOf(Store& store, const std::string& id, const Principal& principal);

// Creates the project for the principal when absent, marks it updated otherwise.
void TouchProject(Store& store, const std::string& id, const Principal& principal, std::int64_t now);

// The project row document with "version" and the server keys ("appId",
// "assignProjList", "size", "createById", "createDate", "updateById",
// "updateDate", "uploadStatus").
web::json::value ProjectRecord(Store& store, const ProjectInfo& project);
// True for the keys ProjectRecord adds (and "version"): never stored in a row document.
bool IsServerKey(const std::string& name);

// Deletes the project's rows, store files, extraction state, links,
// conversions and package uploads; keeps resources, history and upload
// status. Unknown ids are fine.
void DeleteProject(Store& store, const std::string& id);

// Every type but "CIM", "SUBCIM" and "BIM" names a model project.
bool IsModelProjectType(const std::string& type);

} // namespace LocalCloud
