/*
 * Keeps named timers in a map and writes their counts and totals as sections of a text file. Begin
 * creates or restarts a timer; End adds the elapsed time and, for timers that write on stop,
 * passes a copy to WriteSection. WriteAll does the same for the remaining timers. The timer map is
 * guarded by m_timersMutex, while section writes and log lines are guarded by the named mutex; the
 * two are not held together.
 */
#include "tools/timing/CZKTMTestOper.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/os/IniProfile.h"
#include "platform/os/PerformanceCounter.h"
#include "platform/os/WideText.h"

namespace {

constexpr const char* kMutexName = "ZKTM_KELVARNTJ_CALTESTLOG";
constexpr const char* kCountKey = "COUNT";
constexpr const char* kTotalTimeKey = "TOTALTIME";
constexpr int64_t kMicrosecondsPerSecond = 1000000;

// Counter ticks per microsecond; 0 until the first timer exists or when the
// counter is slower than 1 MHz, in which case stops do not count.
int32_t g_ticksPerMicrosecond = 0;

void updateTicksPerMicrosecond() {
    // Computed once and then kept; Begin calls this with m_timersMutex held. A 10 MHz counter
    // gives 10000000 / 1000000 = 10 ticks per microsecond.
    if (g_ticksPerMicrosecond != 0) return;
    const int64_t frequency = zkos::queryPerformanceFrequency();
    if (frequency > 0) g_ticksPerMicrosecond = static_cast<int32_t>(frequency / kMicrosecondsPerSecond);
}

// The output file as a file-system path: "\" separators become "/".
std::filesystem::path toFilePath(const std::wstring& path) {
    std::string utf8 = zkos::wideToUtf8(path);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    return utf8;
}

std::wstring defaultLogFile() {
    std::error_code ec;
    const auto dir = std::filesystem::temp_directory_path(ec);
    // The error_code overload reports failure instead of throwing, and /tmp then takes its place.
    return ((ec ? std::filesystem::path("/tmp") : dir) / "KelvarnTest.txt").wstring();
}

void startTimer(SZKTMTimer& timer) {
    // Only last is reset. Total and count survive, which is what lets repeated runs of one name
    // accumulate.
    timer.last = 0;
    timer.start = zkos::queryPerformanceCounter();
}

void stopTimer(SZKTMTimer& timer) {
    if (g_ticksPerMicrosecond == 0) return;
    timer.stop = zkos::queryPerformanceCounter();
    // Integer division drops the remainder: at 10 ticks per microsecond, 25009 ticks count as 2500
    // microseconds.
    const auto elapsed = static_cast<uint32_t>((timer.stop - timer.start) / g_ticksPerMicrosecond);
    // The sum is done unsigned because signed overflow is undefined; a total of 4294967295 plus 2
    // wraps to 1.
    timer.total = static_cast<int32_t>(static_cast<uint32_t>(timer.total) + elapsed);
    timer.count = static_cast<int32_t>(static_cast<uint32_t>(timer.count) + 1u);
    timer.last = static_cast<int32_t>(elapsed);
}

std::string formatUnsigned(const char* format, int32_t value) {
    // The longest result is the 12 digits of "%012u" plus the terminator, so 16 bytes suffice.
    char text[16];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(static_cast<uint32_t>(value)));
    return text;
}

}  // namespace

CZKTMTestOper::CZKTMTestOper() : m_logFile(defaultLogFile()), m_mutex(kMutexName) {}

void CZKTMTestOper::SetLogFile(const std::wstring& path) { m_logFile = path; }

const std::wstring& CZKTMTestOper::GetLogFile() { return m_logFile; }

void CZKTMTestOper::Begin(const std::wstring& name, bool writeOnStop) {
    std::lock_guard<std::mutex> lock(m_timersMutex);
    // Indexing inserts a null pointer for a new key, which marks first use below. The flag is part
    // of the key, so one name can own two independent timers.
    auto& timer = m_timers[{name, writeOnStop}];
    if (!timer) {
        timer = std::make_unique<SZKTMTimer>();
        updateTicksPerMicrosecond();
    }
    startTimer(*timer);
}

void CZKTMTestOper::End(const std::wstring& name, bool writeOnStop) {
    SZKTMTimer snapshot;
    {
        std::lock_guard<std::mutex> lock(m_timersMutex);
        const auto it = m_timers.find({name, writeOnStop});
        // A stop without a matching timer is ignored, as when Clear ran while a timed scope was
        // still open.
        if (it == m_timers.end()) return;
        stopTimer(*it->second);
        // The copy lets the file be written after the lock is released, even if Clear destroys the
        // timer meanwhile.
        snapshot = *it->second;
    }
    if (writeOnStop) WriteSection(name, snapshot);
}

void CZKTMTestOper::WriteAll() {
    std::map<std::wstring, SZKTMTimer> summaries;
    {
        std::lock_guard<std::mutex> lock(m_timersMutex);
        // Names are unique among keys with a false flag, so emplace drops none. A timer that was
        // begun but not yet stopped is included with its current totals.
        for (const auto& [key, timer] : m_timers)
            if (!key.second) summaries.emplace(key.first, *timer);
    }
    for (const auto& [name, timer] : summaries) WriteSection(name, timer);
}

void CZKTMTestOper::Clear() {
    {
        std::lock_guard<std::mutex> lock(m_timersMutex);
        m_timers.clear();
    }
    zkos::deleteProfileFile(toFilePath(m_logFile));
}

void CZKTMTestOper::Log(const std::wstring& text) {
    const std::string line = ">>" + zkos::wideToUtf8(text) + "\n";
    // If the mutex is not obtained within its wait, the line is dropped rather than written
    // unguarded.
    if (!m_mutex.Lock()) return;
    {
        std::ofstream out(toFilePath(m_logFile), std::ios::binary | std::ios::app);
        if (out) out << line << std::flush;
    }
    m_mutex.Unlock();
}

void CZKTMTestOper::SetExtraText(const std::wstring& text) { m_extraText = text; }

const std::wstring& CZKTMTestOper::GetExtraText() { return m_extraText; }

void CZKTMTestOper::WriteSection(const std::wstring& name, const SZKTMTimer& timer) {
    if (!m_mutex.Lock()) return;
    const auto file = toFilePath(m_logFile);
    const auto section = zkos::wideToUtf8(name);
    // Values are zero-padded to a fixed width, so a count of 7 is stored as 000007.
    zkos::writeProfileString(file, section, kCountKey, formatUnsigned("%06u", timer.count));
    zkos::writeProfileString(file, section, kTotalTimeKey, formatUnsigned("%012u", timer.total));
    m_mutex.Unlock();
}

IZKTMTestOper* GetITMTestOper() {
    static CZKTMTestOper* registry = new CZKTMTestOper();  // lives until the process ends
    return registry;
}
