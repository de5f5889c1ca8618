#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/cloud/ServiceContext.h"

namespace LocalCloud {

constexpr const char* businessProperties = "BUSINESS_PROPERTIES";
constexpr const char* bimProperties = "BIM_PROPERTIES";

// One worker that takes uploaded store files in arrival order: reads their
// rows into the project's rows (new versions), then keeps a copy carrying the
// issued versions as the store file clients download. An extraction writes
// at most the configured limit and a third of the data folder's free space;
// a failed one ends in state "-1" with its reason. When even that cannot be
// written (a full disk), the failure is kept here, answered as "-1" and
// written once the store takes it again.
class StoreExtractor
{
public:
    explicit StoreExtractor(ServiceContext& context) : context_(context) {}
    ~StoreExtractor() { Stop(); }
    StoreExtractor(const StoreExtractor&) = delete;
    StoreExtractor& operator=(const StoreExtractor&) = delete;

    void Start();
    // Ends the worker after the extraction in progress.
    void Stop();
    // Work is waiting.
    void Wake();

    // What the extraction state route answers for a project's store type: "0"
    // extracting (also while polls are left to count down or the delay runs),
    // "1" done, "-1" failed, "3" no store file but rows, "2" nothing. Counts
    // one poll down. Call with the store lock.
    std::string State(const std::string& projectId, const std::string& type);
    // Waits at most `timeout` while the extraction of a project's store type
    // is only queued (no polls or delay to count down). Call without the store lock.
    void AwaitQueued(const std::string& projectId, const std::string& type, std::chrono::milliseconds timeout);

private:
    struct Job;
    // A failure the store did not take yet, by project and type.
    struct Unrecorded
    {
        std::int64_t queued;
        std::string reason;
    };
    using JobKey = std::pair<std::string, std::string>;
    // A row of the extractions table.
    struct ExtractionRow
    {
        std::string state;
        std::int64_t pollsLeft;
        std::int64_t notBefore;
        std::int64_t queued;
    };
    std::optional<ExtractionRow> readExtraction(const std::string& projectId, const std::string& type);

    void run();
    bool stopping();
    bool takeJob(Job& job);
    void process(const Job& job);
    // The extraction itself; throws on failure. Its files are gone when it returns.
    void extract(const Job& job);
    bool isCurrent(const Job& job);
    bool isQueued(const std::string& projectId, const std::string& type);
    void recordFailure(const Job& job, const std::string& reason);
    void recordUnrecorded();
    std::optional<std::int64_t> unrecordedQueue(const std::string& projectId, const std::string& type);

    ServiceContext& context_;
    std::thread thread_;
    // Guards pending_, stopping_, processed_ and unrecorded_.
    std::mutex mutex_;
    std::condition_variable wake_;
    // Told after each job.
    std::condition_variable processedOne_;
    std::uint64_t processed_ = 0;
    bool pending_ = false;
    bool stopping_ = false;
    std::map<JobKey, Unrecorded> unrecorded_;
};

} // namespace LocalCloud
