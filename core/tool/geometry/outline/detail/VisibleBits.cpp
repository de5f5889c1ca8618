/*
 * Turns an id image into visibility bits in one pass over the pixels, with no allocation and
 * without clearing bits set earlier, so several images can add to one table.
 */
#include "core/tool/geometry/outline/detail/VisibleBits.h"

namespace ZKSmartTool {
namespace detail {

void markVisibleTriangles(const std::uint32_t* pixels, std::size_t pixelCount, const std::vector<std::uint32_t>& heads,
                          std::vector<std::uint32_t>& bits)
{
    const std::size_t meshCount = heads.size() / 2;
    // The id last marked: neighbouring pixels mostly show the same triangle.
    std::uint32_t last[3] = {0, 0, 0};
    const std::uint32_t* end = pixels + 3 * pixelCount;
    for (const std::uint32_t* id = pixels; id != end; id += 3) {
        if (id[0] == 0 || (id[0] == last[0] && id[1] == last[1] && id[2] == last[2]))
            continue;
        last[0] = id[0];
        last[1] = id[1];
        last[2] = id[2];
        const std::uint32_t mesh = id[0] - 1;
        const std::uint32_t triangle = id[1] - 1;
        const std::uint32_t instance = id[2] - 1;
        if (mesh >= meshCount)
            continue;
        // With heads {0, 2}, triangle 33 of instance 1 gives word 0 + 2 * 1 + 1 = 3, bit 1. The
        // 64-bit sum keeps a large instance from wrapping round to a valid word.
        const std::uint64_t word = std::uint64_t{heads[2 * mesh]} + std::uint64_t{heads[2 * mesh + 1]} * instance +
                                   triangle / 32;
        if (word < bits.size())
            bits[word] |= 1u << (triangle % 32);
    }
}

}  // namespace detail
}  // namespace ZKSmartTool
