#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Base.h"

// Collects the engine log lines written while it lives. Warnings and errors
// it collects are the test's to check: the engine log listener of the test
// programs fails a test on any warning or error written while no capture lives.
class LogCapture
{
public:
    LogCapture()
    {
        ++liveCount();
        // The engine calls handlers from whichever thread logs, several at once.
        id_ = Unigine::Log::addHandler([this](int level, const char* text) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (level >= Unigine::Log::ERROR) errors.push_back(text);
            if (level == Unigine::Log::WARNING) warnings.push_back(text);
        });
    }
    ~LogCapture()
    {
        Unigine::Log::removeHandler(id_);
        --liveCount();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static bool isAnyLive() { return liveCount() > 0; }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    static std::atomic<int>& liveCount()
    {
        static std::atomic<int> count{0};
        return count;
    }

    int id_ = 0;
    std::mutex mutex_;
};
