#include "platform/os/HugePageAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

using Array = std::vector<std::uint64_t, zkos::HugePageAllocator<std::uint64_t>>;

// Growing from heap-sized to huge-page-sized storage and back keeps every value;
// large storage starts on a huge page boundary.
TEST(HugePageAllocator, ArraysKeepTheirValuesAcrossTheSizeBoundary)
{
    constexpr std::size_t kLarge = 3 * zkos::HugePageAllocator<std::uint64_t>::kHugePage / sizeof(std::uint64_t);
    Array values;
    for (std::uint64_t i = 0; i < kLarge; ++i)
        values.push_back(i * 7);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % zkos::HugePageAllocator<std::uint64_t>::kHugePage, 0u);
    for (std::uint64_t i = 0; i < kLarge; i += 4099)
        ASSERT_EQ(values[i], i * 7);
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(std::accumulate(values.begin(), values.end(), std::uint64_t(0)), 7u * 45u);
}

}  // namespace
