#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/os/NamedMutex.h"
#include "tools/timing/IZKTMTestOper.h"

// One accumulating timer. Times are performance-counter ticks; last and total
// are microseconds and wrap modulo 2^32 like the stored 32-bit values.
struct SZKTMTimer {
    int64_t start = 0;
    int64_t stop = 0;
    int32_t last = 0;
    int32_t total = 0;
    int32_t count = 0;
};

// The named system mutex that serialises writes to the output file across
// threads and processes.
class CZKTMMutex {
public:
    explicit CZKTMMutex(const std::string& name) : m_mutex(name) {}
    // Waits up to 1000 ms.
    bool Lock() { return m_mutex.tryLockFor(std::chrono::milliseconds(1000)); }
    void Unlock() { m_mutex.unlock(); }

private:
    zkos::NamedMutex m_mutex;
};

class CZKTMTestOper : public IZKTMTestOper {
public:
    CZKTMTestOper();

    void SetLogFile(const std::wstring& path) override;
    const std::wstring& GetLogFile() override;
    void Begin(const std::wstring& name, bool writeOnStop) override;
    void End(const std::wstring& name, bool writeOnStop) override;
    void WriteAll() override;
    void Clear() override;
    void Log(const std::wstring& text) override;
    void SetExtraText(const std::wstring& text) override;
    const std::wstring& GetExtraText() override;

private:
    using TimerKey = std::pair<std::wstring, bool>;  // (name, writeOnStop)

    void WriteSection(const std::wstring& name, const SZKTMTimer& timer);

    std::wstring m_logFile;
    std::map<TimerKey, std::unique_ptr<SZKTMTimer>> m_timers;
    std::mutex m_timersMutex;  // scoped timers may run on any thread
    std::wstring m_extraText;
    CZKTMMutex m_mutex;
};
