/*
 * Gathers what a crash report needs while the process still runs normally, then writes the report
 * from a signal handler. installCrashReport fills the two fixed buffers and registers
 * onFatalSignal last, so the handler finds them ready. The handler formats the file name from
 * them, writes the text and backtrace straight to a descriptor and raises the signal again.
 * crashReportPath shares the formatting function, so its names follow the same pattern.
 */
#include "platform/os/CrashReport.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace zkos {

namespace {

constexpr std::size_t maxPathLength = 259;
constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Fixed at installation: the handler allocates nothing.
char reportFolder[4096];
char programFile[256];

// write may accept only part of the text, so the loop continues with the remainder; an error or a
// zero result gives up and drops it.
void writeText(int fd, const char* text) {
    for (std::size_t left = std::strlen(text); left > 0;) {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The report path, cut to its longest length; allocates nothing.
void formatReportPath(char (&path)[maxPathLength + 1], const char* folder, const std::tm& time, const char* program) {
    // tm_year counts from 1900 and tm_mon from 0: folder "/tmp/", 5 March 2024 07:08:09 and
    // program "app" give "/tmp/20240305070809_app.dmp".
    if (std::snprintf(path, sizeof path, "%s%04d%02d%02d%02d%02d%02d_%s.dmp", folder, time.tm_year + 1900,
                      time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, program) < 0)
        path[0] = '\0';
}

void writeReport(int signal) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char path[maxPathLength + 1];
    formatReportPath(path, reportFolder, local, programFile);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char line[128];
    if (std::snprintf(line, sizeof line, "%s crashed: signal %d (%s), process %d\n", programFile, signal,
                      sigdescr_np(signal), static_cast<int>(::getpid())) > 0)
        writeText(fd, line);
    writeText(fd, "backtrace:\n");
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
    ::close(fd);
}

void onFatalSignal(int signal) {
    writeReport(signal);
    // The handler was installed to run once: the default action follows.
    std::raise(signal);
}

void copyInto(char* target, std::size_t size, const std::string& text) {
    std::snprintf(target, size, "%s", text.c_str());
}

}  // namespace

std::string crashReportPath(const std::string& folder, const std::tm& time, const std::string& programName) {
    char path[maxPathLength + 1];
    formatReportPath(path, folder.c_str(), time, programName.c_str());
    return path;
}

void installCrashReport() {
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error || folder.empty()) folder = "/tmp";
    if (folder.back() != '/') folder += '/';
    copyInto(reportFolder, sizeof reportFolder, folder);
    copyInto(programFile, sizeof programFile, std::filesystem::read_symlink("/proc/self/exe", error).filename().string());
    // localtime_r is not required to load the time zone itself, so it is loaded here.
    tzset();
    // The first backtrace loads the unwinder, which must not happen in the handler.
    void* frame[1];
    backtrace(frame, 1);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    // SA_RESETHAND restores the default action on entry to the handler and SA_NODEFER leaves the
    // signal unblocked, so the raise in onFatalSignal takes effect at once instead of entering the
    // handler again.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals) sigaction(signal, &action, nullptr);
}

}  // namespace zkos
