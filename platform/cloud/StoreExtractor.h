#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cloud/ServiceContext.h"

namespace LocalCloud {

constexpr const char* businessProperties = "BUSINESS_PROPERTIES";
constexpr const char* bimProperties = "BIM_PROPERTIES";

// What the extraction state route answers for a project's store type: "0"
// extracting (also while polls are left to count down or the delay runs),
// "1" done, "-1" failed, "3" no store file but rows, "2" nothing. Counts one
// poll down. Call with the store lock.
std::string ExtractionState(ServiceContext& context, const std::string& projectId, const std::string& type);

// One worker that takes uploaded store files in arrival order: reads their
// rows into the project's rows (new versions), then keeps a copy carrying the
// issued versions as the store file clients download.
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

private:
    struct Job;
    void run();
    bool takeJob(Job& job);
    void process(const Job& job);

    ServiceContext& context_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
};

} // namespace LocalCloud
