#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/dwgworks/detail/HelperProcess.h"

namespace DwgWorks::detail {

// Helpers kept running between drawings, from any thread: each serves one
// read at a time, and the idle ones end with the process.

// An idle helper started with these arguments (`reused`), else a new one;
// null, with the reason, when none can start.
std::unique_ptr<HelperProcess> takeHelper(const std::vector<std::string>& arguments, bool& reused,
                                          std::string& reason);
// Keeps a helper that served its drawing well for the next.
void keepHelper(std::unique_ptr<HelperProcess> helper);
// Ends the idle helpers.
void endIdleHelpers();
// The process ids of the idle helpers.
std::vector<pid_t> idleHelperPids();

}  // namespace DwgWorks::detail
