/*
 * Checks the conversions between wide text and UTF-8, both for valid text and for malformed bytes.
 */
#include <gtest/gtest.h>

#include "platform/os/WideText.h"

namespace {

TEST(WideText, RoundTripsEveryPlane)
{
    // One character each of one, two, three and four UTF-8 bytes.
    const std::wstring text = L"a\u00e9\u5899\U0001F600";
    EXPECT_EQ(zkos::wideToUtf8(text), "a\xC3\xA9\xE5\xA2\x99\xF0\x9F\x98\x80");
    EXPECT_EQ(zkos::utf8ToWide(zkos::wideToUtf8(text)), text);
}

TEST(WideText, InvalidUtf8BecomesReplacementCharacters)
{
    // In these cases each offending byte yields one U+FFFD, and valid text around it is kept.
    const struct
    {
        const char* bytes;
        const wchar_t* wide;
    } cases[] = {
        {"\xC0\xAF", L"\uFFFD\uFFFD"},        // overlong "/"
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"a\xE5\xA2", L"a\uFFFD\uFFFD"},      // cut short
        {"\xFF" "b", L"\uFFFDb"},
    };
    for (const auto& test : cases) EXPECT_EQ(zkos::utf8ToWide(test.bytes), test.wide) << test.bytes;
}

}  // namespace
