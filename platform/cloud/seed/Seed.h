#pragma once

#include <cpprest/json.h>

#include <string>

namespace LocalCloud {

struct ServiceContext;

// Applies a seed document: enterprises, users, apps, tokens, sessions,
// regions, GIS layers, departments, scene projects, model templates, product
// versions, projects, GIS files and config. Applying the same document again
// changes nothing more; a project that exists is kept as it is. Secrets are
// stored hashed only. The store files of new projects wait for the store
// extractor, which the caller wakes. Files a seed names (template archives,
// thumbnails, update packages, project and GIS folders) resolve relative to baseFolder, the
// seed file's folder; with an empty baseFolder only absolute names are
// accepted. On a bad document nothing is stored and the reason is returned.
bool ApplySeed(const web::json::value& seed, const std::string& baseFolder, ServiceContext& context,
               std::string& error);

} // namespace LocalCloud
