#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include <gtest/gtest.h>

#include "core/tool/util/Status.h"

// The value of a result that should succeed; null, with the reason as a test
// failure, when it does not.
template <typename T>
std::unique_ptr<T> ValueOf(ZKSmartTool::Result<std::unique_ptr<T>> result) {
    if (!result) {
        ADD_FAILURE() << "failed: " << result.reason();
        return nullptr;
    }
    return std::move(result).value();
}

// Component-wise comparison of small float arrays in scene tests.
template <std::size_t N>
void ExpectNear(const std::array<float, N>& expected, const std::array<float, N>& actual, float tolerance = 1e-5f) {
    for (std::size_t i = 0; i < N; ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "component " << i;
}
