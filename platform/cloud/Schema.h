#pragma once

namespace LocalCloud {

class Store;

constexpr int schemaVersion = 2;

// Creates the tables that are missing and records the schema version.
void CreateSchema(Store& store);

} // namespace LocalCloud
