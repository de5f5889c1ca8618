#pragma once

#include <string>
#include <vector>

#include "platform/dwgworks/detail/Drawing.h"
#include "platform/dwgworks/detail/EntityFrame.h"

namespace DwgWorks::detail {

// Elements a drawing may expand to (block references multiply their content).
inline constexpr std::size_t elementLimit = 5000000;
// Block references nested deeper are left out.
inline constexpr std::size_t nestingLimit = 100;

// Turns a drawing into elements in model-space order, block references
// expanded depth-first with their attributes after the block's content.
// Warnings (unknown units, references nested too deep) go to `warnings`. False,
// with `out` empty, when the drawing expands to more than `limit` elements.
bool buildElements(const Drawing& drawing, std::size_t limit, Elements& out, std::vector<std::string>& warnings,
                   std::string& reason);

}  // namespace DwgWorks::detail
