/*
 * Exercises scoped timers and the registry against a real file in a temporary directory, reading
 * results back as section values or raw text. The registry outlives each test, so the fixture
 * selects the test's own file and clears timers before and after. Several tests rely on the file
 * not existing as proof that nothing was written.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/os/IniProfile.h"
#include "tools/timing/CZKTMTimeTestCase.h"
#include "tools/timing/IZKTMTestOper.h"
#include "testing/TempDir.h"

using ::testing::MatchesRegex;

namespace {

class TimingLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path must be set first, because Clear deletes whichever file is currently
        // configured.
        oper()->SetLogFile(file_.wstring());
        oper()->Clear();
    }
    void TearDown() override { oper()->Clear(); }

    static IZKTMTestOper* oper() { return GetITMTestOper(); }

    std::string value(const std::string& section, const std::string& key) const {
        // The default text makes a missing key differ from any written number, so a comparison
        // with it fails visibly.
        return zkos::readProfileString(file_, section, key, "<absent>");
    }

    TempDir dir_{"zk_timing"};
    // Initialised from dir_, so it has to stay declared after it.
    std::filesystem::path file_ = dir_.path() / "timing.ini";
};

// The timer is destroyed on return, so one call makes exactly one start and one stop.
void timeOnce(const wchar_t* name, bool bSummary) { CZKTMTimeTestCase timer(name, bSummary, true); }

}  // namespace

TEST_F(TimingLoggerTest, RepeatedTimersAccumulateCountAndMicroseconds) {
    for (int i = 0; i < 7; ++i) {
        CZKTMTimeTestCase timer(L"repeat", false, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(value("repeat", "COUNT"), "000007");
    const auto total = value("repeat", "TOTALTIME");
    EXPECT_THAT(total, MatchesRegex("[0-9]{12}"));
    EXPECT_GE(std::stoul(total), 14000u);  // 7 sleeps of at least 2 ms, in microseconds
}

TEST_F(TimingLoggerTest, NestedTimerOfTheSameNameRestartsTheSharedTimer) {
    std::chrono::steady_clock::time_point innerStart;
    {
        CZKTMTimeTestCase outer(L"nested", false, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Taken before the inner timer restarts the shared one, so the measured span cannot be
        // shorter than either stop's. If the stops came 50 and 400 microseconds after the restart,
        // the total would be 450, within twice 400.
        innerStart = std::chrono::steady_clock::now();
        {
            CZKTMTimeTestCase inner(L"nested", false, true);
        }
        EXPECT_EQ(value("nested", "COUNT"), "000001");
    }
    const auto sinceInnerStart = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - innerStart);
    EXPECT_EQ(value("nested", "COUNT"), "000002");
    // Both stops measure from the inner start, so the 300 ms before it are lost: the
    // total is at most twice the time from there, however slowly the machine runs.
    EXPECT_LE(std::stoul(value("nested", "TOTALTIME")), 2 * sinceInnerStart.count())
        << "the timers' total against twice the " << sinceInnerStart.count() << " us this test measured since the inner start";
}

TEST_F(TimingLoggerTest, SummaryTimersAreWrittenOnlyByWriteAll) {
    timeOnce(L"summary", true);
    timeOnce(L"summary", true);
    // Two stops have happened by now, yet neither may have created the file.
    EXPECT_FALSE(std::filesystem::exists(file_));
    oper()->WriteAll();
    EXPECT_EQ(value("summary", "COUNT"), "000002");
}

TEST_F(TimingLoggerTest, WriteAllSkipsTimersWrittenAtEveryStop) {
    timeOnce(L"eager", false);
    // The stop above wrote the file. Removing it means that any section WriteAll wrote would bring
    // it back.
    std::filesystem::remove(file_);
    oper()->WriteAll();
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(TimingLoggerTest, SameNameWithBothFlagsKeepsTwoTimers) {
    timeOnce(L"both", true);
    timeOnce(L"both", true);
    timeOnce(L"both", false);
    // Only the write-on-stop timer has reached the file so far, with its single run.
    EXPECT_EQ(value("both", "COUNT"), "000001");
    oper()->WriteAll();
    // Both timers use the section named "both", so WriteAll replaces the 1 with the summary
    // timer's 2.
    EXPECT_EQ(value("both", "COUNT"), "000002");
}

TEST_F(TimingLoggerTest, DisabledOrUnnamedTimersTouchNothing) {
    { CZKTMTimeTestCase disabled(L"disabled", false, false); }
    { CZKTMTimeTestCase unnamed(L"", false, true); }
    { CZKTMTimeTestCase null(static_cast<const wchar_t*>(nullptr), false, true); }
    { CZKTMTimeTestCase summary(std::wstring(L"off"), true, false); }
    // The first three timers would have written at their own stop; the summary one would show up
    // only here, had it been registered.
    oper()->WriteAll();
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(TimingLoggerTest, AssignedTimersShareOneRecord) {
    {
        CZKTMTimeTestCase first(L"first", true, true);
        CZKTMTimeTestCase second(L"second", true, true);
        second = first;  // both now stop "first"; "second" is never stopped
    }
    oper()->WriteAll();
    // Leaving the scope destroys both objects, and each stops "first", giving 2. The timer
    // "second" was started, so it still exists and is written with 0.
    EXPECT_EQ(value("first", "COUNT"), "000002");
    EXPECT_EQ(value("second", "COUNT"), "000000");
}

TEST_F(TimingLoggerTest, TwoThreadsTimingOneNameLoseNoCount) {
    auto work = [] {
        for (int i = 0; i < 500; ++i) timeOnce(L"threads", true);
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    oper()->WriteAll();
    // Two threads of 500 runs each make 1000. An increment lost between the threads would leave a
    // smaller count.
    EXPECT_EQ(value("threads", "COUNT"), "001000");
}

TEST_F(TimingLoggerTest, LogAppendsMarkedLinesBesideTheSections) {
    timeOnce(L"sect", false);
    oper()->Log(L"first line");
    oper()->Log(L"zweite Zeile \u00e4\u6d4b");
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    // The non-ASCII characters are expected as UTF-8, two bytes for the first and three for the
    // second. Matching both lines as one string also proves that the second call appended directly
    // after the first.
    EXPECT_THAT(text.str(), ::testing::HasSubstr(">>first line\n>>zweite Zeile \xc3\xa4\xe6\xb5\x8b\n"));
    EXPECT_EQ(value("sect", "COUNT"), "000001");
}

TEST_F(TimingLoggerTest, ClearRemovesTheFileAndEveryTimer) {
    timeOnce(L"gone", true);
    oper()->Log(L"x");
    ASSERT_TRUE(std::filesystem::exists(file_));
    oper()->Clear();
    EXPECT_FALSE(std::filesystem::exists(file_));
    // Had Clear kept the timer "gone", this call would write its section and create the file
    // again.
    oper()->WriteAll();
    EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(TimingLoggerTest, BackslashPathsAreAccepted) {
    const auto dir = file_.parent_path().string();
    std::string windowsStyle = dir + "\\zk_timing_backslash.ini";
    oper()->SetLogFile(std::wstring(windowsStyle.begin(), windowsStyle.end()));
    timeOnce(L"slash", false);
    // Built with the native separator, so the section is found only if the backslash was treated
    // as a directory separator and not as part of the file name.
    const auto written = std::filesystem::path(dir) / "zk_timing_backslash.ini";
    EXPECT_EQ(zkos::readProfileString(written, "slash", "COUNT"), "000001");
    // Clear receives the same backslash path, so the deletion has to convert it just as the write
    // did.
    oper()->Clear();
    EXPECT_FALSE(std::filesystem::exists(written));
}
