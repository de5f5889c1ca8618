/*
 * Runs resolveHref over a table of accepted hrefs and a table of refused ones. The accepted rows
 * compare the joined path; the refused rows also check that the output is left alone.
 */
#include <string>

#include <gtest/gtest.h>

#include "core/tool/formats/i3s/detail/I3sHref.h"

namespace {

using ZKSmartTool::i3s::resolveHref;

// The row with leading spaces goes through each kind of step: the spaces and "./" fall away, "../"
// takes "/nodes/2" up to "/nodes", and the next "./" changes nothing.
TEST(I3sHref, ResolvesRelativeHrefsInsideTheLayerFolder)
{
    struct Case
    {
        const wchar_t* href;
        const wchar_t* suffix;
        const wchar_t* base;
        const wchar_t* resolved;
    } cases[] = {
        {L"./nodes/root", L"", L"", L"/nodes/root"},
        {L"../1", L"", L"/nodes/root", L"/nodes/1"},
        {L"./features/0", L".json", L"/nodes/1", L"/nodes/1/features/0.json"},
        {L"./shared", L"/sharedResource.json", L"/nodes/1", L"/nodes/1/shared/sharedResource.json"},
        {L"../textures/0_0", L"", L"/nodes/1/shared", L"/nodes/1/textures/0_0"},
        {L"../../x", L"", L"/nodes/root", L"/x"},
        {L"  ./.././geometries/0", L".bin", L"/nodes/2", L"/nodes/geometries/0.bin"},
        {L"", L"", L"", L"/"},
    };
    for (const Case& c : cases) {
        std::wstring resolved;
        ASSERT_TRUE(resolveHref(c.href, c.suffix, c.base, resolved)) << c.href;
        EXPECT_EQ(resolved, c.resolved) << c.href;
    }
}

TEST(I3sHref, RefusesHrefsThatLeaveTheLayerFolder)
{
    // "../../../x" needs three folders where the base has two. "a/../b" would stay inside, but dot
    // segments after the leading steps are refused regardless.
    struct Case
    {
        const wchar_t* href;
        const wchar_t* base;
    } cases[] = {
        {L"../../../x", L"/nodes/root"},
        {L"../x", L""},
        {L"/etc/passwd", L"/nodes/1"},
        {L"./a/../../../../b", L"/nodes/1"},
        {L"a/../b", L"/nodes/1"},
        {L"./a/./b", L"/nodes/1"},
        {L"..", L"/nodes/1"},
        {L"..\\..\\x", L"/nodes/1"},
        {L"C:/Windows/x", L"/nodes/1"},
        {L"http://example.com/x", L"/nodes/1"},
    };
    for (const Case& c : cases) {
        // The preset text shows that a refusal does not write to the output.
        std::wstring resolved = L"unchanged";
        EXPECT_FALSE(resolveHref(c.href, L"", c.base, resolved)) << c.href;
        EXPECT_EQ(resolved, L"unchanged");
    }
}

}  // namespace
