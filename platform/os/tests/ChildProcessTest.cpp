/*
 * Runs real system programs to test both ways of starting a child: the one-call RunChildProcess
 * and the ChildProcess handle, which is started, read line by line and then waited for or stopped.
 * Several scripts leave a background sleep behind and write its process id to a file, so that the
 * test can check that the whole process group ends and not just the shell. Deadlines are generous
 * where something must happen and short where a time-out is the expected result.
 */
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/ChildProcess.h"
#include "testing/ProcessState.h"
#include "testing/TempDir.h"

namespace {

using namespace std::chrono_literals;

// A file that cannot be opened gives an empty text, on which the std::stoi calls below would
// throw.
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
    // The program gets a backslash and an "n" and makes the line break itself. It repeats the
    // format for each of the five words, hence five bracketed lines. A shell would have run the
    // touch and created the marker.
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
    // The bound lies well below the 30 s sleep, so it tells a child ended early from one that was
    // waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);

    const zkos::ChildResult missing = zkos::RunChildProcess("/nonexistent/program", {}, 10s);
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.error.find("/nonexistent/program"), std::string::npos) << missing.error;
}

namespace {

using zkos::ChildProcess;

ChildProcess::Options shell(const std::string& script)
{
    ChildProcess::Options options;
    options.argv = {"/bin/sh", "-c", script};
    options.output = ChildProcess::Stream::Pipe;
    return options;
}

// Reads and waits take a point in time, not a duration, so each call needs a fresh one.
std::chrono::steady_clock::time_point in(std::chrono::milliseconds wait)
{
    return std::chrono::steady_clock::now() + wait;
}

}  // namespace

TEST(ChildProcessHandle, ReadsLinesKeepsTheEndOfStandardErrorAndTellsHowTheChildEnded)
{
    // Standard output covers three cases: a line ending in CR LF, a plain one, and "last", which
    // has no line break and so joins the echoed variable as "lastgiven". Standard error gets 10000
    // times "e" and then "tail" with its line break, 10005 bytes in all.
    auto options = shell("printf 'one\\r\\ntwo\\n'; printf 'last'; head -c 10000 /dev/zero | tr '\\0' e >&2; "
                         "echo tail >&2; echo \"$EXTRA\"; exit 3");
    options.errors = ChildProcess::Stream::Capture;
    options.environment = {"EXTRA=given"};
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start(options, error)) << error;
    std::vector<std::string> lines;
    std::string line;
    // A time-out ends this loop as well; the lines would then fall short in the comparison.
    while (child.ReadLine(line, in(20s)) == ChildProcess::Read::Line)
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "lastgiven"}));
    ASSERT_TRUE(child.Wait(in(20s)));
    EXPECT_EQ(child.ExitStatus().Describe(), "exit code 3");
    EXPECT_EQ(child.ErrorText().size(), ChildProcess::ErrorTailBytes);
    // The last six bytes span the join of the two writes, which shows that the end was kept and
    // not the beginning.
    EXPECT_EQ(child.ErrorText().substr(child.ErrorText().size() - 6), "etail\n");
}

TEST(ChildProcessHandle, OutputEndsWhenTheChildExitsThoughAGrandchildHoldsItOpen)
{
    TempDir dir("zkos_child_group");
    const std::string pidFile = dir.file("grandchild");
    ChildProcess child;
    std::string error;
    // The background sleep inherits the output pipe and keeps it open, so waiting for the pipe to
    // close would take 60 s. The shell writes the process id before it exits, so the file is
    // complete once the exit is seen.
    ASSERT_TRUE(child.Start(shell("echo final; sleep 60 & echo $! > " + pidFile + "; exit 0"), error)) << error;
    std::string line;
    ASSERT_EQ(child.ReadLine(line, in(20s)), ChildProcess::Read::Line);
    EXPECT_EQ(line, "final");
    // The end comes with the child's exit, long before the grandchild's 60 s.
    EXPECT_EQ(child.ReadLine(line, in(30s)), ChildProcess::Read::End);
    ASSERT_TRUE(child.Exited());
    EXPECT_EQ(child.ExitStatus().ShellCode(), 0);
    const pid_t grandchild = std::stoi(contents(pidFile));
    EXPECT_TRUE(processEnds(grandchild)) << "the group ends with its leader";
}

TEST(ChildProcessHandle, StoppingSignalsTheWholeGroupWhateverTheParentBlocks)
{
    TempDir dir("zkos_child_stop");
    const std::string pidFile = dir.file("grandchild");
    // A parent that takes its stop signals with sigwait blocks them; its children must not inherit that.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    // The mask must be in force while the child starts. It is put back before the assertion, so a
    // failed start cannot leave the signal blocked for later tests.
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    ChildProcess child;
    std::string error;
    // "started" is printed after the process id is written, so reading that line proves the file
    // is ready. The final wait keeps the shell alive.
    const bool started = child.Start(shell("sleep 60 & echo $! > " + pidFile + "; echo started; wait"), error);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ASSERT_TRUE(started) << error;
    std::string line;
    ASSERT_EQ(child.ReadLine(line, in(20s)), ChildProcess::Read::Line);
    EXPECT_EQ(::getpgid(child.Pid()), child.Pid());
    EXPECT_EQ(child.ReadLine(line, in(100ms)), ChildProcess::Read::TimedOut);
    // The callback asks for a stop at once, so the read returns long before its 20 s are over.
    EXPECT_EQ(child.ReadLine(line, in(20s), [] { return true; }), ChildProcess::Read::Stopped);
    child.Stop(20s);
    // Signal 15 is SIGTERM: the child ended by the very signal its parent had blocked.
    EXPECT_EQ(child.ExitStatus().Describe(), "killed by signal 15");
    EXPECT_TRUE(processEnds(std::stoi(contents(pidFile))));
}

TEST(ChildProcessHandle, ALineLongerThanTheBoundIsCutAndTheRestOfItDropped)
{
    // Of the 3000000 bytes the first 1048576 are kept and the other 1951424 are dropped, up to the
    // line break. The following line must arrive whole, with the cut flag cleared.
    auto options = shell("head -c 3000000 /dev/zero | tr '\\0' x; echo; echo next");
    options.maxLine = 1 << 20;
    ChildProcess child;
    std::string error;
    ASSERT_TRUE(child.Start(options, error)) << error;
    std::string line;
    ASSERT_EQ(child.ReadLine(line, in(30s)), ChildProcess::Read::Line);
    EXPECT_EQ(line, std::string(1 << 20, 'x'));
    EXPECT_TRUE(child.LineWasCut());
    ASSERT_EQ(child.ReadLine(line, in(30s)), ChildProcess::Read::Line);
    EXPECT_EQ(line, "next");
    EXPECT_FALSE(child.LineWasCut());
    EXPECT_EQ(child.ReadLine(line, in(30s)), ChildProcess::Read::End);
}

TEST(ChildProcess, ATimeOutKillsWhatTheChildStarted)
{
    TempDir dir("zkos_child_timeout");
    const std::string pidFile = dir.file("grandchild");
    const zkos::ChildResult result =
        zkos::RunChildProcess("/bin/sh", {"-c", "sleep 60 & echo $! > " + pidFile + "; wait"}, 2s);
    EXPECT_TRUE(result.timedOut);
    // A child killed at the time-out reports the shell's form of the code, 128 + 9 = 137.
    EXPECT_EQ(result.exitCode, 128 + SIGKILL);
    EXPECT_TRUE(processEnds(std::stoi(contents(pidFile))));
}
