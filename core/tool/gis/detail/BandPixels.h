#pragma once

#include <cstdint>
#include <vector>

namespace ZKSmartTool::detail {

// RGBA pixels of band-sequential bytes (each band row by row from the top):
// one band is grey, two are red and green, three RGB, four RGBA; alpha is 255
// where no band gives it. False, with `rgba` untouched, for any other band count.
bool bandsToRgba(const std::vector<std::uint8_t>& bands, int width, int height, int channels,
                 std::vector<std::uint8_t>& rgba);

}  // namespace ZKSmartTool::detail
