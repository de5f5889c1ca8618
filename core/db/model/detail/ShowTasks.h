#pragma once

// Helpers of the scene-object kinds' show-data tasks.
#include <string>

#include <pplx/pplxtasks.h>

namespace ZKSmartDB::detail {

// The task's text, or the reason when the task ended by cancellation or an
// exception: no exception leaves a show-data task.
pplx::task<std::wstring> TextOnFailure(const pplx::task<std::wstring>& task);

}  // namespace ZKSmartDB::detail
