/*
 * Pins down how product versions are ordered and which strings count as one, with tables of cases
 * that need no server.
 */
#include <gtest/gtest.h>

#include "platform/cloud/services/library/ProductVersion.h"

namespace {

using namespace LocalCloud;

TEST(ProductVersions, CompareNumberByNumber)
{
    struct Case
    {
        const char* a;
        const char* b;
        int order;
    };
    // Missing parts count as 0, so 2.1 equals 2.1.0, and leading zeros don't matter. The 21-digit
    // numbers don't fit in 64 bits, so parsing into such an integer couldn't order them.
    const Case cases[] = {
        {"1.10.0", "1.9.3", 1}, {"1.9.3", "1.10.0", -1}, {"2.1.1", "2.1.1", 0},  {"2.1", "2.1.0", 0},
        {"2.1.0.1", "2.1", 1},  {"01.2", "1.2", 0},     {"10", "9.99.99", 1},   {"0.0.0", "0", 0},
        {"123456789012345678901.0", "123456789012345678900.9", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(ProductVersions, AreNumbersJoinedByDots)
{
    for (const char* good : {"1", "2.1.1", "10.0.300"})
        EXPECT_TRUE(IsVersionNumber(good)) << good;
    for (const char* bad : {"", ".1", "1.", "1..2", "v1.2", "1.2-beta", "1,2"})
        EXPECT_FALSE(IsVersionNumber(bad)) << bad;
}

} // namespace
