#pragma once

#include <cpprest/json.h>

namespace LocalCloud {

class Store;
struct SeedRun;

// "departments" and "sceneProjects": an enterprise's organisation.
void SeedOrganisation(const web::json::value& seed, Store& store);
// "templates" (the model library) and "products" (update packages); their
// files are copied into the object store.
void SeedLibrary(const web::json::value& seed, SeedRun& run);
// "projects" (project folders: their store files are queued for extraction,
// their other files become the project's resources) and "gis" (a folder
// whose files join the data folder's "gis/").
void SeedProjects(const web::json::value& seed, SeedRun& run);

} // namespace LocalCloud
