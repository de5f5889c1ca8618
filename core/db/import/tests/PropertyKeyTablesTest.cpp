/*
 * Checks the lookups between numeric property ids, their text keys and their display names, in
 * both directions. An unknown id or key is answered with an empty optional, not with an empty
 * string.
 */
#include <gtest/gtest.h>

#include "core/db/import/PropertyKeyTables.h"

using namespace ZKSmartDB;

TEST(PropertyKeyTables, AnswerKeyAndDisplayNameOfTheFirstRowOfAnId)
{
    // Key and display name can be absent independently: 44 has only a key, 7001 only a display
    // name and 12345 neither.
    const struct
    {
        std::uint32_t id;
        std::optional<std::wstring> key;
        std::optional<std::wstring> displayName;
    } cases[] = {
        {41, L"ZKIMType", L"ZKIM类型"},
        {0, L"TopHeight", L"楼层顶标高"},
        {3, L"ProjectTopHeight", L"工程顶标高"},
        {63, L"RotationAngle", L"旋转角度"},
        {6002, L"CutCloumnHatBySlabEdge", L"柱帽按板边切"},
        {20005, L"ConduitPress", L"管道压力"},
        {79013, L"CompanyCompLibIsModified", L"是否有修改(企业构件库中)"},
        {44, L"CompSourceType", std::nullopt},
        {7001, std::nullopt, L"构件备注"},
        {900002, L"CompType", L"CompType"},
        {900560, std::nullopt, std::nullopt},
        {12345, std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(GetPropKey(test.id), test.key) << test.id;
        EXPECT_EQ(GetPropDisplayName(test.id), test.displayName) << test.id;
    }
}

TEST(PropertyKeyTables, GiveTheIdOfAKeyForDatabaseWriters)
{
    EXPECT_EQ(GetPropIdByKey(L"RotationAngle"), 63u);
    EXPECT_EQ(GetPropIdByKey(L"SlopingValue"), 9006u);
    EXPECT_EQ(GetPropIdByKey(L"Height"), 900013u);
    // Keys are compared with their case, so the lower-case spelling finds nothing.
    EXPECT_EQ(GetPropIdByKey(L"rotationangle"), std::nullopt);
    // Going from key to id and back must return the same key, or a property written by key would
    // be read under another name.
    for (const wchar_t* key : {L"Height", L"MirrorTo", L"SSTEEL"})
        EXPECT_EQ(GetPropKey(GetPropIdByKey(key).value()), std::wstring(key));
}
