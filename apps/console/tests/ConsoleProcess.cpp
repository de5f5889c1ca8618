/*
 * Runs a console program with its two output streams sent to files, then reads these back into a
 * ConsoleRun. The built program and a test's own copy take the same path.
 */
#include "apps/console/tests/ConsoleProcess.h"

#include <filesystem>

#include "testing/ExternalProgram.h"

ConsoleRun runConsole(const TempDir& dir, const std::vector<std::string>& arguments)
{
    return runConsoleProgram(ZK_CONSOLE_PROGRAM, dir, arguments);
}

ConsoleRun runConsoleProgram(const std::string& program, const TempDir& dir, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The names are fixed, so runs that share a folder use the same two files.
    const std::filesystem::path out = dir.path() / "console.out";
    const std::filesystem::path err = dir.path() / "console.err";
    ConsoleRun run;
    run.exitCode = runProgram(command, out, err);
    run.out = fileText(out);
    run.err = fileText(err);
    return run;
}

std::string consoleFolder()
{
    return std::filesystem::path(ZK_CONSOLE_PROGRAM).parent_path().string() + "/";
}
