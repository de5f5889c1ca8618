#pragma once

#include <cpprest/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LocalCloud {

class Store;

// States of a package conversion, as the service reports them.
constexpr const char* conversionQueued = "6";
constexpr const char* conversionRunning = "3";
constexpr const char* conversionDone = "2";
constexpr const char* conversionFailed = "4";

// One conversion of an uploaded project-data package into a model project.
struct Conversion
{
    std::string id;
    std::string projectId;
    // The enterprise whose project it converts: a later project of the same id is not it.
    std::int64_t enterpriseId = 0;
    std::string name;
    std::string path;
    std::string md5;
    std::string objectId;
    std::string oldModelId;
    std::string type;
    std::string option;
    std::string origin;
    std::string status;
    std::int64_t progress = 0;
    std::string error;
    std::string modelProjectId;
    bool replaced = false;
    std::int64_t created = 0;
    // When the state last changed (for "3": when the conversion started).
    std::int64_t updated = 0;
};

// The conversion records. Calls expect the caller to hold the store lock.
namespace Conversions {

std::optional<Conversion> Find(Store& store, const std::string& id);
// The project's conversions of the enterprise (any with none) in the states given, oldest first.
std::vector<Conversion> OfProject(Store& store, const std::string& projectId, std::optional<std::int64_t> enterpriseId,
                                  const std::vector<std::string>& states);
// Records a new queued conversion (its id is set here).
void Add(Store& store, Conversion& conversion, std::int64_t now);
void Remove(Store& store, const std::string& id);

// Moves the conversion to a state at a time. "2" (converted) sets the
// progress to 100, names the model project and retires the model it replaces.
void SetState(Store& store, const std::string& id, const std::string& status, std::int64_t progress,
              const std::string& detail, std::int64_t at);
void SetProgress(Store& store, const std::string& id, std::int64_t progress);

// 1-based position in the service's one queue; 0 when not queued.
std::int64_t QueuePosition(Store& store, const Conversion& conversion);
// The oldest queued conversion.
std::optional<Conversion> NextQueued(Store& store);

// The timed mode: one conversion at a time in queue order, each running for
// seconds of service time with its progress rising to 100. Brings the states
// up to now.
void AdvanceTimed(Store& store, std::int64_t now, std::int64_t seconds);

} // namespace Conversions

} // namespace LocalCloud
