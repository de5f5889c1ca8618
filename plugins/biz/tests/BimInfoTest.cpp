// The BIM information tables: sort indexes from a configuration of our own,
// the MEP index, quantity types, discipline kinds and floor texts.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

#include "plugins/biz/CBimInfoHelper.h"

namespace {

class BimInfo : public ::testing::Test {
protected:
    // Both indexes are loaded from the same document into a helper that is new for each test. A
    // failed assertion here keeps the test body from running on empty indexes.
    void SetUp() override {
        QFile file(ZK_PRODUCT_SORT);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonDocument config = QJsonDocument::fromJson(file.readAll());
        helper.LoadSortIndex(config);
        helper.LoadMepSortIndex(config);
    }
    BIZHUB::CBimInfoHelper helper;
};

// One counter runs through disciplines, categories and sub-categories in file order. No row
// expects 1008, the place that 给排水's own 设备 takes before the later one of 电气 replaces it with
// 1010. A name not listed under a known kind and level gives 100000, which sorts it last, while an
// unknown kind (5) or level (3) gives -1.
TEST_F(BimInfo, SortIndexesCountThroughTheFileFrom1001) {
    struct Case {
        int kind, level;
        const char* name;
        int index;
    };
    const Case cases[] = {
        {1, 0, "土建", 1001},   {1, 1, "墙", 1002},       {1, 2, "砌体墙", 1003}, {1, 2, "剪力墙", 1004},
        {3, 0, "给排水", 1005}, {3, 1, "管道", 1006},     {3, 2, "给水管", 1007},
        // "设备" of 电气 comes later than that of 给排水 in the shared kind 3.
        {3, 1, "设备", 1010},   {3, 0, "电气", 1009},     {3, 2, "配电箱", 1011}, {3, 1, "管线", 1012},
        {4, 0, "Revit", 1013},  {1, 1, "未列出", 100000}, {5, 0, "土建", -1},      {1, 3, "墙", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(helper.GetSortIndex(c.kind, c.level, QString::fromUtf8(c.name)), c.index);
    }
    // 1003 against 1004, and below it 1002 against the 100000 of an unlisted name.
    EXPECT_TRUE(helper.LessSubCategory(1, "砌体墙", "剪力墙"));
    EXPECT_TRUE(helper.LessCategory(1, "墙", "未列出"));
    // Neither name has an index in kind 5, so neither comes before the other.
    EXPECT_FALSE(helper.LessDiscipline(5, "a", "b"));
}

TEST_F(BimInfo, TheMepIndexKeepsEachDisciplinesCategoriesApart) {
    // 给排水: 管道 1001, 给水管 1002, 设备 1003; 电气: 设备 1004, 配电箱 1005, 管线 1006.
    EXPECT_TRUE(helper.LessMepCategory("给排水", "管道", "设备"));
    // 1004 against 1006; the next line swaps the two to show that the order holds one way only.
    EXPECT_TRUE(helper.LessMepCategory("电气", "设备", "管线"));
    EXPECT_FALSE(helper.LessMepCategory("电气", "管线", "设备"));
    EXPECT_TRUE(helper.LessMepCategory("电气", "管线", "未列出"));
    // 暖通 has no entry in the numbering above and 土建 is not an MEP discipline, so both compare as
    // not less, even where LessCategory would put 墙 before an unlisted name.
    EXPECT_FALSE(helper.LessMepSubCategory("暖通", "a", "b"));
    EXPECT_FALSE(helper.LessMepCategory("土建", "墙", "未列出"));
}

// The expected types are those GetQuantityType finds. The third row checks that a sub-category's
// type replaces that of its category: 托盘 no longer counts as 构件长度. A combination that is not in
// the table matches the empty type.
TEST_F(BimInfo, QuantityTypesComeFromTheSubCategoryFirst) {
    struct Case {
        const char *discipline, *category, *sub, *type;
        bool is;
    };
    const Case cases[] = {
        {"电气", "电缆桥架", "托盘", "桥架长度", true},   {"电气", "电缆桥架", "", "构件长度", true},
        {"电气", "电缆桥架", "托盘", "构件长度", false},  {"未知", "管道", "", "", true},
        {"给排水", "阀门法兰", "法兰", "法兰数量", true}, {"给排水", "阀门法兰", "阀门", "构件数量", true},
        {"暖通", "风管", "柔性风管", "风管长度", true},   {"消防", "储存装置", "水箱", "构件数量", true},
        {"弱电", "线槽桥架", "线槽", "线槽长度", true},   {"弱电", "线槽桥架", "", "", true},
        {"电气", "无此类", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.discipline) + "/" + c.category + "/" + c.sub);
        EXPECT_EQ(helper.IsQuantityType(QString::fromUtf8(c.discipline), QString::fromUtf8(c.category),
                                        QString::fromUtf8(c.sub), QString::fromUtf8(c.type)),
                  c.is);
    }
}

// Latin names match in either case, but the text is not trimmed: "土建 " with a trailing space gives
// 0, like an empty name.
TEST_F(BimInfo, DisciplineKindsAndCodeKinds) {
    const std::pair<const char*, int> cases[] = {
        {"Revit", 4}, {"REVIT", 4}, {"Civil3D", 7}, {"civil3d", 7}, {"土建", 1}, {"钢筋", 2},   {"给排水", 3},
        {"安装", 3},  {"场布", 11}, {"场布预算", 11}, {"tekla", 6}, {"IFC", 10}, {"", 0},      {"土建 ", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(helper.GetDisciplineKind(QString::fromUtf8(c.first)), c.second) << c.first;
    // Unlike discipline names, code names depend on case.
    EXPECT_EQ(helper.GetCodeKind("SLSG"), 2);
    EXPECT_EQ(helper.GetCodeKind("slsg"), 1);
}

// "2" before "10" shows that the values are compared as numbers, since as text "10" would come
// first. Equal values are not less in either direction, as a sort needs.
TEST_F(BimInfo, NumbersOrderZeroFirstAndTextsLast) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"0", "1", true}, {"1", "0", false}, {"0", "0", false}, {"2", "10", true}, {"B1", "3", false}, {"-1", "2", true},
    };
    for (const auto& [a, b, less] : cases) EXPECT_EQ(helper.LessNumber(a, b), less) << a << " " << b;
}

TEST_F(BimInfo, FloorTextsSplitIntoFloorNames) {
    // "1,5,9" is filled from 1 to 9 with 5 given once, while the falling "7,3" keeps just its two
    // ends. Where the text has numbers the earlier content "old" is gone; 屋面, which has none, is
    // appended to it.
    const std::pair<const char*, QVector<QString>> cases[] = {
        {"3,7", {"3", "4", "5", "6", "7"}},
        {"7,3", {"7", "3"}},
        {"1,5,9", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {"B1,3", {"B1", "1", "2", "3"}},
        {"2，4", {"2", "3", "4"}},
        {"1/2/3", {"1", "2", "3"}},
        {"5层", {"5", ""}},
        {"屋面", {"old", "屋面"}},
        // A range too wide to be floors gives its ends only.
        {"1,2000000000", {"1", "2000000000"}},
    };
    for (const auto& [text, expected] : cases) {
        QVector<QString> names{"old"};
        helper.SplitFloorNames(QString::fromUtf8(text), names);
        EXPECT_EQ(names, expected) << text;
    }
}

// Uses a helper of its own instead of the fixture's loaded one: 土建, which has index 1001 there,
// gives -1 here.
TEST(BimInfoConfig, WithoutAConfigurationNothingIsOrdered) {
    BIZHUB::CBimInfoHelper helper;
    helper.LoadSortConfig();
    EXPECT_EQ(helper.GetSortIndex(1, 0, "土建"), -1);
    EXPECT_FALSE(helper.LessCategory(1, "a", "b"));
}

}  // namespace
