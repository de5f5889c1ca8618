#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Outside programs that tests check our output with.

bool isOnPath(const std::string& program);

// Runs a program found on PATH with its standard output and error in `log`;
// the exit code, or -1 when it could not run.
int runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& log);
// The same with standard output in `out` and standard error in `err`, kept apart.
int runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& out,
               const std::filesystem::path& err);

std::string fileText(const std::filesystem::path& file);

// Installs an npm package ("name@version") under `folder` on first use, once
// for test programs running side by side; false, with the reason, when node or
// npm are missing or the install fails.
bool ensureNpmPackage(const std::filesystem::path& folder, const std::string& package,
                      const std::filesystem::path& log, std::string& reason);
