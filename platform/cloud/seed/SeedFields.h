#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace LocalCloud {

struct ContentDigest;
struct ServiceContext;
struct StoredObject;
class Store;

// A seed entry that cannot be applied; the seed then stores nothing.
class SeedError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One application of a seed document: what its sections share.
struct SeedRun
{
    ServiceContext& context;
    // Relative file names resolve here; empty: only absolute names are accepted.
    std::string baseFolder;
    // Objects stored by this run, removed again when the seed fails.
    std::vector<std::string> adoptedObjects;
    // Objects the seed no longer names, removed (when unreferenced) once it is stored.
    std::vector<std::string> releasedObjects;
};

// The member's non-empty text, else SeedError naming the section.
std::string RequiredText(const web::json::value& item, const char* name, const char* section);
std::int64_t RequiredInteger(const web::json::value& item, const char* name, const char* section);
bool FlagMember(const web::json::value& item, const char* name, bool fallback);
// The member's number, 0 when absent.
double RealMember(const web::json::value& item, const char* name);
// Calls apply for every object of the section's array (none when absent).
void ForEachEntry(const web::json::value& seed, const char* section,
                  const std::function<void(const web::json::value&)>& apply);
// The id of the seeded user.
std::int64_t SeededUserId(Store& store, const std::string& name);

// A file or folder the seed names, relative to its folder; SeedError when
// there is none (or a relative name where the seed has no folder).
std::filesystem::path SeedFilePath(const SeedRun& run, const std::string& name, const char* section);
std::filesystem::path SeedFolderPath(const SeedRun& run, const std::string& name, const char* section);

// A copy of the file (its content's digest given) as a new object, stored as
// gzip when asked; SeedError when it cannot be stored.
StoredObject AdoptSeedFile(SeedRun& run, const std::filesystem::path& file, const ContentDigest& content, bool gzip,
                           const char* section);

} // namespace LocalCloud
