#pragma once

#include <string>

#include <pplx/pplxtasks.h>

namespace ZKSmartDB::detail {

// The error text of a finished request; a cancelled or failed task gives a
// text of its own instead of an exception.
std::wstring AwaitText(pplx::task<std::wstring> request);

}  // namespace ZKSmartDB::detail
