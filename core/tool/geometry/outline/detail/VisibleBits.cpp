#include "core/tool/geometry/outline/detail/VisibleBits.h"

#include <cstring>

namespace ZKSmartTool {
namespace detail {

void markVisibleTriangles(const std::uint32_t* pixels, std::size_t pixelCount, const std::vector<std::uint32_t>& heads,
                          std::vector<std::uint32_t>& bits)
{
    constexpr std::size_t kWordsPerPixel = 3;
    const std::size_t meshCount = heads.size() / 2;
    const std::uint32_t* previous = nullptr;
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const std::uint32_t* id = pixels + i * kWordsPerPixel;
        // Neighbouring pixels mostly show the same triangle, whose bit is set already.
        if (id[0] == 0 || (previous != nullptr && std::memcmp(id, previous, kWordsPerPixel * sizeof(*id)) == 0))
            continue;
        previous = id;
        const std::uint32_t mesh = id[0] - 1;
        const std::uint32_t triangle = id[1] - 1;
        const std::uint32_t instance = id[2] - 1;
        if (mesh >= meshCount)
            continue;
        const std::uint64_t word = std::uint64_t{heads[2 * mesh]} + std::uint64_t{heads[2 * mesh + 1]} * instance +
                                   triangle / 32;
        if (word < bits.size())
            bits[word] |= 1u << (triangle % 32);
    }
}

}  // namespace detail
}  // namespace ZKSmartTool
