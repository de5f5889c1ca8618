#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/tool/geometry/outline/detail/VisibleBits.h"

namespace {

using ZKSmartTool::detail::markVisibleTriangles;

// Two meshes: mesh 0 with 40 triangles (two words per instance) and two
// instances, mesh 1 with one word and one instance.
const std::vector<std::uint32_t> kHeads{0, 2, 4, 1};

TEST(VisibleBits, EachShownTriangleSetsItsOwnBitOnly)
{
    // Ids are (mesh + 1, triangle + 1, instance + 1); runs of one triangle, a
    // background pixel inside a run, and the same triangle again after another.
    const std::vector<std::uint32_t> pixels{
        1, 1, 1,  1, 1, 1,  0, 0, 0,  1, 1, 1,  1, 34, 2,  1, 34, 2,  1, 1, 1,  2, 32, 1,  0, 7, 7,
    };
    std::vector<std::uint32_t> bits(5, 0);
    markVisibleTriangles(pixels.data(), pixels.size() / 3, kHeads, bits);
    // Triangle 0 of instance 0; triangle 33 of instance 1 (its second word); triangle 31 of mesh 1.
    EXPECT_EQ(bits, (std::vector<std::uint32_t>{1u, 0u, 0u, 1u << 1, 1u << 31}));
}

TEST(VisibleBits, IdsBeyondTheTableArePassedOver)
{
    // A mesh id without a head, and an instance past the table's end.
    const std::vector<std::uint32_t> pixels{3, 1, 1,  2, 1, 9,  2, 1, 1};
    std::vector<std::uint32_t> bits(5, 0);
    markVisibleTriangles(pixels.data(), pixels.size() / 3, kHeads, bits);
    EXPECT_EQ(bits, (std::vector<std::uint32_t>{0u, 0u, 0u, 0u, 1u}));
}

}  // namespace
