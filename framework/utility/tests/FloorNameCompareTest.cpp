/*
 * Fixes the order of floor names, the reading of Chinese numerals and the comparison of strings by
 * their digit runs. Floor comparisons are checked for their sign alone, whereas StringCompare must
 * return exactly -1, 0 or 1. Pairs are compared both ways round, because a sort goes wrong when
 * swapping the arguments does not flip the result.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

#include "framework/utility/FloorNameCompare.h"

using namespace NWUTILITY;

namespace {

int sign(int value) { return (value > 0) - (value < 0); }

// Sorts its own copy. The comparison must be "< 0": with "<= 0" equal names would each come before
// the other, which std::sort does not allow.
QStringList sortedByFloor(QStringList names) {
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return FloorStringCompare(a, b) < 0; });
    return names;
}

TEST(FloorStringCompare, SortsRealFloorNames) {
    const QStringList expected{"0", "0层", "基础层", "负3", "地下2层", "地下二层", "-1F", "负一",
                               "1F", "一层", "1.5F", "B2", "1号楼三层", "3.5层", "10F", "十层",
                               "十一层", "十二层", "二十层", "RF", "屋面", "屋顶"};
    QStringList shuffled = expected;
    std::reverse(shuffled.begin(), shuffled.end());
    // Leaves the 22 names neither sorted nor reversed, and the same on each run: "10F" comes
    // first.
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    // std::sort is not stable, so this holds only if no two names compare equal; even "1F" and
    // "一层" need a fixed order.
    EXPECT_EQ(sortedByFloor(shuffled), expected);
}

TEST(FloorStringCompare, ComparesPairs) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"基础层", "负3", -1}, {"负3", "负一", -1},   {"地下2层", "地下二层", -1}, {"B1", "1F", 1},
        {"-1F", "0层", 1},     {"屋面", "99F", 1},         {"RF", "屋顶", -1},
        {"0", "0层", -1},      {"3.5层", "3层", 1},   {"十一层", "十层", 1},       {"十一层", "一层", 1},
        {"贰拾层", "二十层", 1}, {"一百零五层", "九十九层", 1}, {"1F", "1F", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(FloorStringCompare(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(FloorStringCompare(c.b, c.a)), -c.expected);
    }
}

TEST(ChineseNumeralValue, ReadsNumeralsWithUnits) {
    struct Case {
        const char* text;
        qint64 value;
    };
    // A unit without a digit counts once, so 十二 is 10 + 2; 零 only fills a gap, so 一百零五 is 100 + 5;
    // 万 multiplies all before it, so 二十万 is 20 * 10000.
    const Case cases[] = {
        {"", 0},          {"十", 10},         {"三", 3},          {"十二", 12},       {"十一", 11},
        {"二十", 20},     {"三十五", 35},     {"一百零五", 105},  {"一百一十", 110},  {"一万二千", 12000},
        {"二十万", 200000}, {"十万", 100000}, {"贰拾", 20},       {"壹佰", 100},      {"一亿", 100000000},
    };
    for (const Case& c : cases) EXPECT_EQ(ChineseNumeralValue(c.text), c.value) << c.text;
}

TEST(StringCompare, ComparesDigitRunsByValue) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // 2 comes before 10 by value, and "a01" before "a1" although both runs are worth 1. Letters go
    // by character code, so "B" precedes "a".
    const Case cases[] = {
        {"楼2", "楼10", -1}, {"a1b", "a1c", -1}, {"a01", "a1", -1}, {"ab", "abc", -1},
        {"abc", "abc", 0},   {"a 5", "a10", -1}, {"B", "a", -1},    {"x99999999999", "x1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(StringCompare(c.a, c.b), c.expected);
        EXPECT_EQ(StringCompare(c.b, c.a), -c.expected);
    }
}

}  // namespace
