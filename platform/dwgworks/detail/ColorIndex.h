#pragma once

#include <cstdint>

namespace DwgWorks::detail {

struct Rgb
{
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
};

// The colour of an AutoCAD colour index 1 to 255 (7 white); white for others.
Rgb indexColor(int index);

}  // namespace DwgWorks::detail
