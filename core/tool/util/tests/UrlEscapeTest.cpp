/*
 * Pins down how request paths and query values are percent-escaped byte by byte in UTF-8, and
 * where they differ: "=" stays in a path but becomes "%3D" in a query value.
 */
#include "core/tool/util/UrlEscape.h"

#include <gtest/gtest.h>

#include "core/tool/util/CZKTLStrTool.h"

namespace {

using ZKSmartTool::EscapeQueryValue;
using ZKSmartTool::EscapeRequestPath;

TEST(UrlEscape, EscapesWhatMayNotStandInAUrlPath)
{
    // A "%" before two hex digits stays as an existing escape; in "/100%" and "/a%zz" it becomes
    // "%25".
    const struct
    {
        const wchar_t* path;
        const wchar_t* escaped;
    } cases[] = {
        {L"/tiles/0-1_2.b3dm", L"/tiles/0-1_2.b3dm"},
        {L"/a b/\u00fc.b3dm", L"/a%20b/%C3%BC.b3dm"},
        {L"/x?host=y#z", L"/x%3Fhost=y%23z"},
        {L"/a%20b", L"/a%20b"},
        {L"/100%", L"/100%25"},
        {L"/a%zz", L"/a%25zz"},
        {L"/a\\b", L"/a%5Cb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeRequestPath(c.path), c.escaped) << CZKTLStrTool::CvtWStrToUtf8(c.path);
}

TEST(UrlEscape, EscapesQueryValuesKeepingTheColonsOfLayerNames)
{
    EXPECT_EQ(EscapeQueryValue(L"EPSG:4326:3"), L"EPSG:4326:3");
    EXPECT_EQ(EscapeQueryValue(L"a&Request=x#y z%+"), L"a%26Request%3Dx%23y%20z%25%2B");
    EXPECT_EQ(EscapeQueryValue(L"级"), L"%E7%BA%A7");
}

}  // namespace
