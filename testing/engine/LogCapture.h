#pragma once

#include <string>
#include <vector>

#include "platform/engine/Base.h"

// Collects the engine log lines written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        id_ = Unigine::Log::addHandler([this](int level, const char* text) {
            if (level >= Unigine::Log::ERROR) errors.push_back(text);
            if (level == Unigine::Log::WARNING) warnings.push_back(text);
        });
    }
    ~LogCapture() { Unigine::Log::removeHandler(id_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    int id_ = 0;
};
