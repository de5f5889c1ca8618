#pragma once

#include <filesystem>
#include <string>

namespace zkos {

// The folder of this user's own for local sockets, locks and runtime files,
// tried in this order:
// 1. $XDG_RUNTIME_DIR;
// 2. "kelvarn-<uid>" in the temporary folder ($TMPDIR, else /tmp), made 0700;
// 3. "kelvarn/run" in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), made 0700.
// A folder counts only when it is a real folder (no link), owned by this user,
// with no access for group or others: one another user made or opened up is
// never used, so nobody else can take a name in it or read what lies there.
// False, with the reason of every refused folder, when none counts.
bool findRuntimeDir(std::filesystem::path& folder, std::string& reason);

// The folder of findRuntimeDir; an empty path when there is none, so that
// nothing is ever put into a shared folder instead.
std::filesystem::path runtimeDir();

// Why the folder is not a private folder of this user; empty when it is one.
std::string privateFolderProblem(const std::filesystem::path& folder);

}  // namespace zkos
