#pragma once

#include <array>
#include <cstddef>

#include <gtest/gtest.h>

// Component-wise comparison of small float arrays in scene tests.
template <std::size_t N>
void ExpectNear(const std::array<float, N>& expected, const std::array<float, N>& actual, float tolerance = 1e-5f) {
    for (std::size_t i = 0; i < N; ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "component " << i;
}
