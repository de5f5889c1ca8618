#pragma once

#include <cstdint>

#include "core/tool/geometry/outline/CZKTLOutlineCvt.h"

namespace ZKSmartTool {
namespace detail {

// The off-screen image is split into a grid of statistics blocks.
constexpr std::uint32_t kBlockColumns = 8;
constexpr std::uint32_t kBlockRows = 8;
constexpr std::uint32_t kBlockCount = kBlockColumns * kBlockRows;
// The block pass runs in work groups of kGroupSize pixel columns; the id image
// is read back in bands of kGroupSize rows.
constexpr std::uint32_t kGroupSize = 32;

// Per block and axis the block sums hold the 64-bit sum of floor(coordinate) as a
// low and a high word, then the sum of the fractions in units of 1 / kFractionScale.
constexpr std::uint32_t kSumWordsPerAxis = 3;
constexpr std::uint32_t kSumWordsPerBlock = 3 * kSumWordsPerAxis;
constexpr double kFractionScale = 100000.0;

inline bool isValidImageSize(const SZKTLOutlineImageSize& size)
{
    return size.width > 0 && size.height > 0 && size.width % kGroupSize == 0 && size.height % kGroupSize == 0;
}

inline std::uint32_t blockWidth(const SZKTLOutlineImageSize& size)
{
    return size.width / kBlockColumns;
}

inline std::uint32_t blockHeight(const SZKTLOutlineImageSize& size)
{
    return size.height / kBlockRows;
}

}  // namespace detail
}  // namespace ZKSmartTool
