/*
 * Checks how a crash report is named and that a crashing process really leaves one. The naming
 * test passes a fixed time to the path function. The crash test forks a child for each signal,
 * lets it install the handler and raise the signal, and then inspects the exit status and the
 * report from the parent.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/CrashReport.h"
#include "testing/TempDir.h"

namespace {

// std::tm counts years from 1900 and months from 0, so February 2022 is stored as 122 and 1.
std::tm at(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(CrashReport, IsNamedAfterTheLocalTimeAndTheProgram) {
    EXPECT_EQ(zkos::crashReportPath("/tmp/", at(2022, 2, 3, 9, 5, 7), "HalvoEditorTab.exe"),
              "/tmp/20220203090507_HalvoEditorTab.exe.dmp");
    // The folder alone has 302 characters, so the 259 that remain hold none of the file name.
    const std::string longFolder = "/" + std::string(300, 'f') + "/";
    const std::string cut = zkos::crashReportPath(longFolder, at(2022, 2, 3, 9, 5, 7), "HalvoEditorTab");
    EXPECT_EQ(cut.size(), 259u);
    EXPECT_EQ(cut, longFolder.substr(0, 259));
}

// A child process crashes; its report lands in its temporary folder and the
// signal still ends it.
TEST(CrashReport, CrashWritesTheReportAndTheSignalEndsTheProcess) {
    for (int signal : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(signal);
        TempDir folder("crash");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Set after the fork, so the parent keeps its own temporary folder.
            setenv("TMPDIR", folder.path().c_str(), 1);
            zkos::installCrashReport();
            std::raise(signal);
            // Reached only if the signal did not end the child; the parent then sees a normal exit
            // and fails.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();
        int reports = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            // 14 digits of time and an underscore make 15; ".dmp" adds 4.
            ASSERT_EQ(name.size(), 15 + program.size() + 4) << name;
            EXPECT_EQ(name.substr(14), "_" + program + ".dmp");
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            EXPECT_NE(text.str().find("signal " + std::to_string(signal)), std::string::npos) << text.str();
            EXPECT_NE(text.str().find("backtrace:"), std::string::npos);
            EXPECT_EQ(std::filesystem::status(entry.path()).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            ++reports;
        }
        // An empty folder would pass the loop without a single check, so the count is needed.
        EXPECT_EQ(reports, 1);
    }
}

}  // namespace
