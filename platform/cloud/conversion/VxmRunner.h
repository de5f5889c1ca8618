#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cloud/ServiceContext.h"

namespace LocalCloud {

class RequestLog;

// The "console" conversion mode: one worker that runs the console converter
// for each queued conversion in turn, by argument vector with a time limit,
// and follows its "[trans]" status lines. For each run an application of the
// conversion's enterprise is made whose secret lives for that run only; the
// secret reaches the console through its environment. Each console runs in
// a process group of its own, recorded, so that a later start of the service
// ends the runs a killed one left behind.
class VxmRunner
{
public:
    VxmRunner(ServiceContext& context, RequestLog& log) : context_(context), log_(log) {}
    ~VxmRunner() { Stop(); }
    VxmRunner(const VxmRunner&) = delete;
    VxmRunner& operator=(const VxmRunner&) = delete;

    // The console program (empty: conversions fail with the reason).
    void SetConsole(const std::string& path) { console_ = path; }
    // Ends what an earlier start left (consoles, run applications and their tokens), then works.
    void Start();
    // Stops a running conversion (it is queued again) and ends the worker.
    void Stop();
    // Work may be waiting.
    void Wake();
    // Stops the conversion's run, if it is the one running.
    void Cancel(const std::string& conversionId);

private:
    struct Job;
    void recover();
    void run();
    bool take(Job& job);
    void convert(const Job& job);
    void recordRun(const Job& job, pid_t group);
    // Records the end of a run, unless the conversion was cancelled meanwhile.
    void finish(const Job& job, const std::string& status, const std::string& detail);

    ServiceContext& context_;
    RequestLog& log_;
    std::string console_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
    bool stopping_ = false;
    std::string running_;
    bool cancelled_ = false;
};

} // namespace LocalCloud
