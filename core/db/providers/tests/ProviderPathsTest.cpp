/*
 * Checks the path helpers of the providers with fixed inputs: resolving content addresses, cutting
 * I3S requests and recognising a provider's folder. They are plain functions on strings, so
 * neither engine nor service is needed.
 */
#include <gtest/gtest.h>

#include "core/db/providers/detail/ProviderPaths.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace {

using namespace ZKSmartDB;

TEST(ProviderPaths, ResolvesContentInsideTheProviderFolderOnly)
{
    struct Case
    {
        const wchar_t* uri;
        const wchar_t* baseDir;
        const wchar_t* resolved;  // null: refused
    } cases[] = {
        {L"tiles/0.b3dm", L"", L"tiles/0.b3dm"},
        {L" ./a/./b.b3dm", L"", L"a/b.b3dm"},
        {L"../x.b3dm", L"sub", L"x.b3dm"},
        {L"../x.b3dm", L"a/b", L"a/x.b3dm"},
        {L"a\\b.b3dm", L"", L"a/b.b3dm"},
        {L"a//b.json", L"n", L"n/a/b.json"},
        {L"t.b3dm?v=1#part", L"", L"t.b3dm"},
        {L"a/x:y.b3dm", L"", L"a/x:y.b3dm"},
        {L"../../x.b3dm", L"sub", nullptr},
        {L"../x.b3dm", L"", nullptr},
        {L"a\\..\\..\\x.b3dm", L"", nullptr},
        {L"/abs.b3dm", L"sub", nullptr},
        {L"\\abs.b3dm", L"", nullptr},
        {L"http://other.host/x.b3dm", L"", nullptr},
        {L"file:x.b3dm", L"", nullptr},
        {L"c:/x.b3dm", L"", nullptr},
        {L"a/..", L"", nullptr},
        {L"", L"sub", nullptr},
        {L"?only", L"", nullptr},
    };
    // "../x.b3dm" in "a/b" drops "b" and gives "a/x.b3dm", while "../../x.b3dm" in "sub" climbs
    // above the provider folder and is refused. A colon is refused in the first segment, as in
    // "c:/x.b3dm", but accepted in a later one, as in "a/x:y.b3dm".
    for (const Case& c : cases) {
        // The marker shows that a refused address leaves the output as it was.
        std::wstring resolved = L"untouched";
        const bool ok = ResolveContentPath(c.uri, c.baseDir, resolved);
        const std::string label = CZKTLStrTool::CvtWStrToUtf8(c.uri) + " in " + CZKTLStrTool::CvtWStrToUtf8(c.baseDir);
        if (c.resolved) {
            EXPECT_TRUE(ok) << label;
            EXPECT_EQ(resolved, c.resolved) << label;
        } else {
            EXPECT_FALSE(ok) << label;
            EXPECT_EQ(resolved, L"untouched") << label;
        }
    }
    std::wstring withNul;
    // The length 8 is passed because a plain wide string would end at the embedded null; the table
    // above holds plain pointers and cannot carry this case.
    EXPECT_FALSE(ResolveContentPath(std::wstring(L"a\0b.b3dm", 8), L"", withNul));
    EXPECT_EQ(ContentDir(L"a/b/c.json"), L"a/b");
    EXPECT_EQ(ContentDir(L"c.json"), L"");
}

TEST(ProviderPaths, CutsI3sRequestsWithinTheLastSegment)
{
    EXPECT_EQ(CutAtExtension(L"/nodes/3/features/0.json"), L"/nodes/3/features/0");
    // The dot in "a.b" belongs to an earlier segment, so nothing is cut.
    EXPECT_EQ(CutAtExtension(L"/nodes/a.b/geometries/0"), L"/nodes/a.b/geometries/0");
    EXPECT_EQ(CutAtExtension(L"name"), L"name");
    EXPECT_EQ(CutAtLastSegment(L"/nodes/3/shared/sharedResource.json"), L"/nodes/3/shared");
    EXPECT_EQ(CutAtLastSegment(L"/3dSceneLayer.json"), L"");
    // Without a slash the name stays whole, unlike in ContentDir.
    EXPECT_EQ(CutAtLastSegment(L"name"), L"name");
}

TEST(ProviderPaths, RecognisesOnlyTheProviderFolder)
{
    EXPECT_EQ(ProviderFolder(L"proj_p", L"tileset", L"g"), L"/proj_p/tileset/g");
    EXPECT_TRUE(IsProviderFolder(L"/proj_p/tileset/g/", L"proj_p", L"tileset", L"g"));
    EXPECT_TRUE(IsProviderFolder(L"/proj_p/tileset/g", L"proj_p", L"tileset", L"g"));
    // Parents, siblings, another project and a path that climbs out through ".." are refused,
    // although some of them begin with the right folder.
    for (const wchar_t* path : {L"", L"/", L"/proj_p/", L"/proj_p/tileset/", L"/proj_p/tileset/other/",
                                L"/proj_p/tileset/g/../../", L"/proj_q/tileset/g/", L"/proj_p/i3s/g"})
        EXPECT_FALSE(IsProviderFolder(path, L"proj_p", L"tileset", L"g")) << CZKTLStrTool::CvtWStrToUtf8(path);
    EXPECT_FALSE(IsProviderFolder(L"//tileset/g", L"", L"tileset", L"g"));
}

}  // namespace
