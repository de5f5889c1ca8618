#pragma once

// A kill at every point of a save: makes the default sqlite file system of
// this process end it, as a kill would, just before its Nth change of a file
// (a write, truncation, sync or deletion). Meant for a forked child.
namespace ZKSmartDB::testing {

// The exit code of a process the file system ended.
constexpr int kKilledExitCode = 86;

// Changes 0 ... changes - 1 go through; the one after ends the process.
void KillBeforeFileChange(int changes);

}  // namespace ZKSmartDB::testing
