/*
 * Feeds small JSON texts to the functions that read service replies into maps, sets, lists and
 * headers, and fixes how they treat repeated, empty and wrongly typed elements. No service or
 * client is needed.
 */
#include "core/db/store/net/NetReplyReaders.h"

#include <gtest/gtest.h>

namespace ZKSmartDB {
namespace {

using ZKSmartTool::CZKTLJson;

CZKTLJson parsed(const wchar_t* text)
{
    CZKTLJson value;
    CZKTLJson::Parse(text, value);
    return value;
}

TEST(NetReplyReaders, ProjNamesKeepTheFirstNameOfAnId)
{
    // The existing entry shows that a name already in the map also wins over one from the reply.
    std::map<std::wstring, std::wstring> names = {{L"old", L"Before"}};
    ReadProjNames(parsed(LR"([{"id":"p","name":"A"},{"id":"p","name":"B"},{"id":"old","name":"C"}])"), names);
    EXPECT_EQ(names, (std::map<std::wstring, std::wstring>{{L"old", L"Before"}, {L"p", L"A"}}));
}

TEST(NetReplyReaders, GuidSetSkipsEmptyAndNonTextElementsButGuidListKeepsThem)
{
    const auto data = parsed(LR"(["", "0a1b2c3d-0000-1111-2222-333344445555", 5])");
    std::set<ZKSmartFormat::SZKFTGuid> set;
    std::vector<ZKSmartFormat::SZKFTGuid> list;
    ReadGuidSet(data, set);
    ReadGuidList(data, list);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.begin()->GetText(), L"0a1b2c3d-0000-1111-2222-333344445555");
    // The list keeps a place for unusable elements, so its indexes still match those of the reply.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].GetText(), L"");
    EXPECT_EQ(list[2].GetText(), L"");
}

TEST(NetReplyReaders, HeadersTakeTheFirstValueOfARepeatedName)
{
    const auto headers = ReadHeaders(parsed(LR"([{"name":"X","value":"1"},{"name":"X","value":"2"},{"value":"3"}])"));
    EXPECT_EQ(headers.at(L"X"), L"1");
    EXPECT_EQ(headers.at(L""), L"3");
}

TEST(NetReplyReaders, OnlyTheIntegerCode200IsSuccess)
{
    // 4294967496 is 2^32 + 200, which would pass as 200 if cut to 32 bits, as 200.5 would if its
    // fraction were dropped.
    const struct
    {
        const wchar_t* reply;
        bool success;
    } cases[] = {{LR"({"code":200})", true},       {LR"({"code":"200"})", false}, {LR"({"code":200.5})", false},
                 {LR"({"code":4294967496})", false}, {LR"([200])", false},          {LR"({"data":1})", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSuccessReply(parsed(c.reply)), c.success) << c.reply;
}

}  // namespace
}  // namespace ZKSmartDB
