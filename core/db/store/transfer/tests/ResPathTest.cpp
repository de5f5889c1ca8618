/*
 * Table-driven checks of the two path functions, one row per case, with the path printed when a
 * row fails.
 */
#include "core/db/store/transfer/ResPath.h"

#include <gtest/gtest.h>

namespace ZKSmartDB {
namespace {

TEST(ResPath, ProjGuidIsTheTextAfterProjUpToTheNextSlash)
{
    // Covers a missing closing slash, backslashes, a different case, and two markers, of which the
    // first wins.
    const struct
    {
        const wchar_t* path;
        const wchar_t* guid;
    } cases[] = {
        {L"/proj_0a1b2c3d-0000-1111-2222-333344445555/mesh/a.mesh", L"0a1b2c3d-0000-1111-2222-333344445555"},
        {L"/proj_abc", L""},
        {L"\\proj_abc\\a.mesh", L""},
        {L"/PROJ_abc/a.mesh", L""},
        {L"/x/proj_a/proj_b/c", L"a"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjGuidOfResPath(c.path), c.guid) << c.path;
}

TEST(ResPath, PathsThatCouldLeaveTheFolderAreNotConfined)
{
    const struct
    {
        // A std::wstring rather than a pointer, so that one row can hold an embedded NUL. That row
        // passes the length 11, since a plain literal would be cut at the NUL.
        std::wstring path;
        bool confined;
    } cases[] = {
        {L"/proj_a/mesh/a.mesh", true},
        {L"", true},
        {L"/proj_a/..hidden/a..b", true},
        {L"/proj_a/../../etc/passwd", false},
        {L"..", false},
        {L"/proj_a/./a", false},
        {L"/proj_a/sub/..", false},
        {L"/proj_a\\..\\a", false},
        {std::wstring(L"/proj_a/a\0b", 11), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsConfinedResPath(c.path), c.confined) << std::string(c.path.begin(), c.path.end());
}

}  // namespace
}  // namespace ZKSmartDB
