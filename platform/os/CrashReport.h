#pragma once

#include <ctime>
#include <string>

namespace zkos {

// The path of a crash report: folder (ending in "/"), the local time as
// yyyyMMddhhmmss, "_", the program's file name and ".dmp"; at most 259
// characters, longer text cut.
std::string crashReportPath(const std::string& folder, const std::tm& time, const std::string& programName);

// Installs a handler of the fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT) that writes a crash report, the signal and a backtrace, into the
// temporary folder ($TMPDIR, else /tmp) under crashReportPath's name for the
// running executable (readable by its owner only: the stack may hold
// secrets), then lets the signal's default action follow. Call once, early.
void installCrashReport();

}  // namespace zkos
