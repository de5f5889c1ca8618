#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dwgworks/detail/Drawing.h"
#include "platform/dwgworks/detail/EntityFrame.h"

namespace DwgWorks::detail {

// What a drawing may expand to: block references multiply their content.
// The largest city drawings the reader takes (its heap holds some 700,000
// entities) give up to about a million elements; twice that is the most any
// drawing may give. Within it a drawing may give 100 elements for each of its
// own entity records, and at least 100,000, so that a few references cannot
// multiply a small file into the work of the largest drawing.
inline constexpr std::size_t kMaxElements = 2000000;
inline constexpr std::size_t kElementsPerEntity = 100;
inline constexpr std::size_t kMinElementLimit = 100000;
// The estimated memory allowed per element of the limit (a polyline of some
// 60 vertices with its attributes), and at most in all.
inline constexpr std::size_t kBytesPerElement = 2048;
inline constexpr std::size_t kMaxBytes = std::size_t(2) << 30;
// Entities visited plus block contents expanded, per element of the limit:
// hidden layers and clipped content cost work without giving elements.
inline constexpr std::size_t kStepsPerElement = 4;

struct ExpansionLimits
{
    std::size_t elements = kMaxElements;
    // The estimated memory the elements hold.
    std::size_t bytes = kMaxBytes;
    // Entities visited plus block contents expanded: references of hidden
    // content, however many, make no element but cost this work.
    std::size_t steps = kMaxElements * kStepsPerElement;

    // The limits of a drawing with its number of entity records.
    static ExpansionLimits For(const Drawing& drawing);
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
