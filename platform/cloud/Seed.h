#pragma once

#include <cpprest/json.h>

#include <string>

namespace LocalCloud {

class Credentials;
class ServiceConfig;
class Store;

// Applies a seed document: enterprises, users, apps, tokens, sessions,
// regions, GIS layers and config. Applying the same document again changes
// nothing more. Secrets are stored hashed only. On a bad document nothing is
// stored and the reason is returned.
bool ApplySeed(const web::json::value& seed, Store& store, Credentials& credentials, ServiceConfig& config,
               std::string& error);

} // namespace LocalCloud
