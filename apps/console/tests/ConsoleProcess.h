#pragma once

#include <string>
#include <vector>

#include "testing/TempDir.h"

// One run of the console program, as a caller outside sees it.
struct ConsoleRun
{
    int exitCode = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the console with the arguments (flags); its output streams are kept in `dir`.
ConsoleRun runConsole(const TempDir& dir, const std::vector<std::string>& arguments);
// The same with another copy of the console program.
ConsoleRun runConsoleProgram(const std::string& program, const TempDir& dir, const std::vector<std::string>& arguments);

// The folder of the console program, with a final "/".
std::string consoleFolder();
