#pragma once

#include <string>
#include <vector>

#include "platform/dwgworks/detail/Drawing.h"
#include "platform/dwgworks/detail/EntityFrame.h"

namespace DwgWorks::detail {

// What a drawing may expand to: block references multiply their content.
struct ExpansionLimits
{
    std::size_t elements = 5000000;
    // The estimated memory the elements hold.
    std::size_t bytes = std::size_t(2) << 30;
    // Entities visited plus block contents expanded: references of empty or
    // hidden blocks, however many, make no element but cost this work.
    std::size_t steps = 10000000;
};

// Block references nested deeper are left out.
inline constexpr std::size_t nestingLimit = 100;

// Turns a drawing into elements in model-space order, block references
// expanded depth-first with their attributes after the block's content.
// Warnings (unknown units, references nested too deep, the reader's errors)
// go to `warnings`. False, with `out` empty and the reason, when the drawing
// expands beyond a limit, or when the reader reported errors and the drawing
// gives no element.
bool buildElements(const Drawing& drawing, const ExpansionLimits& limits, Elements& out,
                   std::vector<std::string>& warnings, std::string& reason);

}  // namespace DwgWorks::detail
