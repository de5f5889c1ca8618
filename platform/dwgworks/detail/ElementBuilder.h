#pragma once

#include <string>
#include <vector>

#include "platform/dwgworks/detail/Drawing.h"
#include "platform/dwgworks/detail/EntityFrame.h"

namespace DwgWorks::detail {

// Turns a drawing into elements in model-space order, block references
// expanded depth-first with their attributes after the block's content.
// Warnings (unknown units) go to `warnings`.
Elements buildElements(const Drawing& drawing, std::vector<std::string>& warnings);

}  // namespace DwgWorks::detail
