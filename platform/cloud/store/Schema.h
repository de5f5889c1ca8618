#pragma once

namespace LocalCloud {

class Store;

constexpr int schemaVersion = 3;

// Creates the tables that are missing and records the schema version.
void CreateSchema(Store& store);

} // namespace LocalCloud
