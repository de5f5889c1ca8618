/*
 * Checks the name lookup for the named component types and for values outside them, where the
 * caller's text must survive.
 */
#include <gtest/gtest.h>

#include "platform/zkimmodel/ZKIMModel.h"

using ZKIM::Interface::GetZKIMCompAssociatedName;
using ZKIM::Product::EZKIMComponentType;

namespace {

TEST(GetZKIMCompAssociatedName, NamesEveryKnownType)
{
    const struct
    {
        // Plain numbers instead of the enumerators, so that renumbering the enum fails here;
        // databases store these values.
        std::int32_t type;
        const wchar_t* name;
    } known[] = {
        {1001, L"墙"}, {1002, L"柱"}, {1003, L"梁"}, {1004, L"板"}, {1005, L"门"}, {1006, L"窗"}, {1007, L"楼梯"},
        {2001, L"钢筋"}, {3101, L"管道"}, {3102, L"风管"}, {3103, L"桥架"}, {3104, L"设备"}, {3105, L"阀门"},
        {3106, L"管件"},
    };
    for (const auto& entry : known) {
        std::wstring name = L"unchanged";
        EXPECT_TRUE(GetZKIMCompAssociatedName(static_cast<EZKIMComponentType>(entry.type), name)) << entry.type;
        EXPECT_EQ(name, entry.name) << entry.type;
    }
}

TEST(GetZKIMCompAssociatedName, UnknownTypesHaveNone)
{
    // 1000 and 1008 lie just outside 1001 to 1007, and 3107 just above 3106.
    for (std::int32_t type : {0, -1, 1000, 1008, 3107, 0x7fffffff}) {
        std::wstring name = L"unchanged";
        EXPECT_FALSE(GetZKIMCompAssociatedName(static_cast<EZKIMComponentType>(type), name)) << type;
        EXPECT_EQ(name, L"unchanged");
    }
}

}  // namespace
