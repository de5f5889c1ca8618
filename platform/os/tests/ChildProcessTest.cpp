#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/os/ChildProcess.h"
#include "testing/TempDir.h"

namespace {

using namespace std::chrono_literals;

std::string contents(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ChildProcess, ArgumentsReachTheProgramAsTheyAreAndTheOutputIsKept)
{
    TempDir dir("zkos_child");
    const std::string output = dir.file("out.txt");
    const std::string marker = dir.file("marker");
    const zkos::ChildResult result = zkos::RunChildProcess(
        "/usr/bin/printf", {"[%s]\\n", "a b", "\"quoted\"", "$(touch " + marker + ")", "; exit 3", "*"}, 10s, output);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(contents(output), "[a b]\n[\"quoted\"]\n[$(touch " + marker + ")]\n[; exit 3]\n[*]\n");
    EXPECT_FALSE(std::filesystem::exists(marker)) << "no shell read the words";
}

TEST(ChildProcess, ExitCodesTimeOutsAndMissingProgramsAreReported)
{
    const zkos::ChildResult failed = zkos::RunChildProcess("/bin/sh", {"-c", "exit 7"}, 10s);
    ASSERT_TRUE(failed.started);
    EXPECT_EQ(failed.exitCode, 7);

    const auto start = std::chrono::steady_clock::now();
    const zkos::ChildResult slow = zkos::RunChildProcess("/bin/sleep", {"30"}, 200ms);
    EXPECT_TRUE(slow.started);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

    const zkos::ChildResult missing = zkos::RunChildProcess("/nonexistent/program", {}, 10s);
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("/nonexistent/program"), std::string::npos) << missing.error;
}
