#pragma once

#include <cpprest/json.h>

#include <string>

namespace LocalCloud {

struct ServiceContext;

// Applies a seed document: enterprises, users, apps, tokens, sessions,
// regions, GIS layers, departments, scene projects, model templates, product
// versions and config. Applying the same document again changes nothing
// more. Secrets are stored hashed only. Files a seed names (template
// archives, thumbnails, update packages) resolve relative to baseFolder, the
// seed file's folder; with an empty baseFolder only absolute names are
// accepted. On a bad document nothing is stored and the reason is returned.
bool ApplySeed(const web::json::value& seed, const std::string& baseFolder, ServiceContext& context,
               std::string& error);

} // namespace LocalCloud
