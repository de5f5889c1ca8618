#pragma once

// Task options for a continuation that only hands its task's result on
// (copies it, records it, completes another task): it runs at once on the
// thread that completed the task, instead of waking a pool thread for it.
// When the task has completed already, it runs inside then(); so it must be
// short and take no lock its caller may hold.
#include <pplx/pplxtasks.h>

namespace ZKSmartTool {

pplx::task_options InlineContinuation();

}  // namespace ZKSmartTool
