#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZKSmartTool {
namespace detail {

// Sets, in the visibility bit table, the bit of every triangle that shows in an
// id image: three words per pixel (mesh id + 1, triangle + 1, instance + 1), a
// first word of 0 for the background. `heads` holds two words per mesh id: its
// first word in `bits` and its words per instance. Ids that name no word of the
// table are passed over.
void markVisibleTriangles(const std::uint32_t* pixels, std::size_t pixelCount, const std::vector<std::uint32_t>& heads,
                          std::vector<std::uint32_t>& bits);

}  // namespace detail
}  // namespace ZKSmartTool
