#pragma once

#include <sys/types.h>

#include <string>

namespace zkos {

// What tells a process from a later one that got the same id: the boot and
// its start time ("<boot id>/<start ticks>"); empty when there is no such process.
std::string ProcessStartMark(pid_t pid);

// Kills what is left of a process group that another run of the program
// started, its leader known by the mark taken at the start. A group from an
// earlier boot, or whose id a new process has taken, is left alone. False
// when nothing was signalled.
bool KillLeftoverGroup(pid_t groupId, const std::string& leaderMark);

// Kills every process of this user, this one apart, whose environment holds
// the entry ("NAME=value") exactly; how many were signalled.
int KillMarkedProcesses(const std::string& environmentEntry);

}  // namespace zkos
