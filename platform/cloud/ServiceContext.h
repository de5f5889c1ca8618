#pragma once

#include <string>

namespace LocalCloud {

class Clock;
class Credentials;
class ObjectStore;
class ServiceConfig;
class Store;

// What the services share. The store lock is held while a handler runs.
struct ServiceContext
{
    Store& store;
    Credentials& credentials;
    const Clock& clock;
    ServiceConfig& config;
    ObjectStore& objects;
    // The data folder ("gis/" holds the served GIS files).
    std::string dataFolder;
    // Base address the service hands out in URLs, e.g. "http://127.0.0.1:18080".
    std::string publicUrl;
};

} // namespace LocalCloud
