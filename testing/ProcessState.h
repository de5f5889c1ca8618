#pragma once

#include <sys/types.h>

#include <chrono>

// Whether a process runs: it exists and is not a zombie waiting for its reaper.
bool processRuns(pid_t pid);

// Waits (at most the time given) until the process no longer runs.
bool processEnds(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(20));
