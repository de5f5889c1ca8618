/*
 * Checks how identifiers are read from text, written back, laid out in fields, ordered and hashed.
 * The tests build their values through guidOf, so SetText and its choice between GUID and name lie
 * under nearly all the expectations.
 */
#include "platform/format/SZKFTGuid.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace {

using ZKSmartFormat::SZKFTGuid;

SZKFTGuid guidOf(const std::wstring& text)
{
    SZKFTGuid guid;
    guid.SetText(text);
    return guid;
}

TEST(SZKFTGuidText, ReadsBackAsGivenOrLowerCase)
{
    // The near misses are texts of 35 and 37 characters, a "g", a sign, and wide characters in
    // place of the last digit; 0x0130 has the low byte of "0". Each is kept as a name. Other
    // separators in the right places still give a GUID, read back with dashes.
    const struct
    {
        std::wstring text;
        std::wstring readBack;
        // True when the text becomes a binary GUID, which shows as an empty text member.
        bool parsed;
    } cases[] = {
        {L"", L"", false},
        {L"none", L"", false},
        {L"0123ABCD-4567-89EF-0A1B-2C3D4E5F6A7B", L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7b", true},
        {L"0123abcdx4567y89efz0a1b_2c3d4e5f6a7b", L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7b", true},
        {L"00000000-0000-0000-0000-000000000000", L"00000000-0000-0000-0000-000000000000", true},
        {L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7", L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7", false},
        {L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7bb", L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7bb", false},
        {L"0123abcg-4567-89ef-0a1b-2c3d4e5f6a7b", L"0123abcg-4567-89ef-0a1b-2c3d4e5f6a7b", false},
        {L"+123abcd-4567-89ef-0a1b-2c3d4e5f6a7b", L"+123abcd-4567-89ef-0a1b-2c3d4e5f6a7b", false},
        {L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7\x0130", L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7\x0130", false},
        {L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7\x0660", L"0123abcd-4567-89ef-0a1b-2c3d4e5f6a7\x0660", false},
        {L"component 7", L"component 7", false},
    };
    for (const auto& c : cases) {
        const SZKFTGuid guid = guidOf(c.text);
        EXPECT_EQ(guid.GetText(), c.readBack);
        EXPECT_EQ(guid.text.empty(), c.parsed);
    }
}

TEST(SZKFTGuidText, KeepsFieldsInWindowsLayout)
{
    // The bytes run from 01 to 10 without repeats, so a swapped or shifted byte would be noticed.
    const SZKFTGuid guid = guidOf(L"01020304-0506-0708-090a-0b0c0d0e0f10");
    EXPECT_EQ(guid.Data1, 0x01020304u);
    EXPECT_EQ(guid.Data2, 0x0506);
    EXPECT_EQ(guid.Data3, 0x0708);
    EXPECT_EQ(guid.Data4[0], 0x09);
    EXPECT_EQ(guid.Data4[7], 0x10);

    // Starts from a copy with non-zero fields, to show that setting a name clears them.
    SZKFTGuid name = guid;
    name.SetText(L"free name");
    EXPECT_EQ(name.Data1, 0u);
    EXPECT_EQ(name.Data4[0], 0);
    EXPECT_EQ(SZKFTGuid().text, L"none");
    EXPECT_EQ(SZKFTGuid().GetText(), L"");
}

TEST(SZKFTGuidOrder, OrdersByTextThenFields)
{
    // GUIDs come before names because their text is empty, and "a" comes before "ab" as its
    // prefix.
    const SZKFTGuid ordered[] = {
        guidOf(L"00000001-0000-0000-0000-000000000000"),
        guidOf(L"00000001-0000-0000-0000-000000000001"),
        guidOf(L"00000001-0001-0000-0000-000000000000"),
        guidOf(L"ffffffff-0000-0000-0000-000000000000"),
        guidOf(L"a"),
        guidOf(L"ab"),
        guidOf(L"b"),
        guidOf(std::wstring(1, wchar_t(0x1F600))),
    };
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        // Both directions are checked, since a comparison that held both ways would break sorted
        // containers.
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
        EXPECT_NE(ordered[i], ordered[i + 1]);
    }
    EXPECT_EQ(guidOf(L"ABCDEF01-0000-0000-0000-000000000000"), guidOf(L"abcdef01-0000-0000-0000-000000000000"));

    std::unordered_set<SZKFTGuid> set{ordered[0], ordered[4]};
    // The key is built anew, so finding it needs equal hashes as well as equality.
    EXPECT_EQ(set.count(guidOf(L"a")), 1u);
    EXPECT_EQ(set.count(ordered[1]), 0u);
}

}  // namespace
