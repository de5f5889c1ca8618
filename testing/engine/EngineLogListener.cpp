// Linked into every test program that runs the engine: a warning or error of
// the engine log that no LogCapture collects fails the test it was written in.
// Lines written outside a test (a suite's or the program's set-up and tear-down)
// fail the run.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Base.h"
#include "testing/engine/LogCapture.h"

namespace {

// Made before the log handler that fills it, so it outlives the handler.
struct UnexpectedLines {
    std::mutex mutex;
    std::vector<std::string> lines;
};

UnexpectedLines& unexpectedLines()
{
    static UnexpectedLines lines;
    return lines;
}

void collectUnexpected(int level, const char* text)
{
    if (level < Unigine::Log::WARNING || LogCapture::isAnyLive()) return;
    UnexpectedLines& unexpected = unexpectedLines();
    const std::lock_guard<std::mutex> lock(unexpected.mutex);
    unexpected.lines.push_back((level == Unigine::Log::WARNING ? "warning: " : "error: ") + std::string(text));
}

class EngineLogListener : public ::testing::EmptyTestEventListener {
public:
    // Test end events reach the listeners in reverse order, so this runs
    // before the result printer and the failures count for the test.
    void OnTestEnd(const ::testing::TestInfo&) override { reportLines(); }
    // Still in time to fail the run.
    void OnTestIterationEnd(const ::testing::UnitTest&, int) override { reportLines(); }

private:
    static void reportLines()
    {
        std::vector<std::string> lines;
        {
            UnexpectedLines& unexpected = unexpectedLines();
            const std::lock_guard<std::mutex> lock(unexpected.mutex);
            lines.swap(unexpected.lines);
        }
        for (const std::string& line : lines) ADD_FAILURE() << "unexpected engine log " << line;
    }
};

[[maybe_unused]] const bool installed = [] {
    unexpectedLines();
    Unigine::Log::addHandler(collectUnexpected);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineLogListener);
    return true;
}();

}  // namespace
