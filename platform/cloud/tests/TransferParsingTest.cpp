/*
 * Checks, without a server, the parsing and path rules that file transfers rest on: byte ranges,
 * signed download URLs, resource paths and the lookup of static GIS files. Most tests are tables
 * that pair an input with the exact result, so a new edge case is usually one more row. The
 * signature test first issues a real URL and then alters one part of it at a time. Only the GIS
 * test touches the disk, in a temporary folder it fills itself.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cloud/http/ByteRange.h"
#include "platform/cloud/services/gis/GisFiles.h"
#include "platform/cloud/services/objects/SignedUrl.h"
#include "platform/cloud/services/project/ResourceService.h"
#include "testing/TempDir.h"

using namespace LocalCloud;

namespace {

TEST(ByteRange, ReadsSingleRangesAndIgnoresTheRest)
{
    using Kind = ByteRange::Kind;
    struct Case
    {
        const char* header;
        std::uint64_t size;
        Kind kind;
        std::uint64_t first;
        std::uint64_t length;
    };
    // Three outcomes are kept apart. A range that is malformed, in another unit or a list is
    // ignored and means the whole file; a well-formed one that covers no byte is unsatisfiable;
    // the rest are cut to the file. With size 10, "bytes=5-1000" ends at byte 9 and has length 10
    // - 5 = 5, "bytes=-4" starts at 10 - 4 = 6, and "bytes=-40" is still a part, though it spans
    // everything. The row with twenty nines does not fit 64 bits and is ignored; the last one
    // needs offsets beyond 32 bits.
    const Case cases[] = {
        {"", 10, Kind::Whole, 0, 0},
        {"bytes=0-", 10, Kind::Part, 0, 10},
        {"bytes=4-", 10, Kind::Part, 4, 6},
        {"bytes=2-5", 10, Kind::Part, 2, 4},
        {" bytes=2-5 ", 10, Kind::Part, 2, 4},
        {"bytes=9-9", 10, Kind::Part, 9, 1},
        {"bytes=5-1000", 10, Kind::Part, 5, 5},
        {"bytes=-4", 10, Kind::Part, 6, 4},
        {"bytes=-40", 10, Kind::Part, 0, 10},
        {"bytes=-0", 10, Kind::Unsatisfiable, 0, 0},
        {"bytes=10-", 10, Kind::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, Kind::Unsatisfiable, 0, 0},
        {"bytes=10-20", 10, Kind::Unsatisfiable, 0, 0},
        {"bytes=5-4", 10, Kind::Whole, 0, 0},
        {"bytes=0-1,3-4", 10, Kind::Whole, 0, 0},
        {"bytes=a-", 10, Kind::Whole, 0, 0},
        {"bytes=1-b", 10, Kind::Whole, 0, 0},
        {"bytes=-", 10, Kind::Whole, 0, 0},
        {"bytes=+1-", 10, Kind::Whole, 0, 0},
        {"bytes 1-2", 10, Kind::Whole, 0, 0},
        {"pages=1-2", 10, Kind::Whole, 0, 0},
        {"bytes=99999999999999999999-", 10, Kind::Whole, 0, 0},
        {"bytes=4294967296-", 8589934592ull, Kind::Part, 4294967296ull, 4294967296ull},
    };
    for (const auto& c : cases) {
        const auto range = ParseByteRange(c.header, c.size);
        EXPECT_EQ(range.kind, c.kind) << c.header;
        // For the other kinds the zeros in the table are only fillers and are not compared.
        if (c.kind == Kind::Part) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.length, c.length) << c.header;
        }
    }
}

TEST(SignedUrl, OnlyTheIssuedSignatureBeforeItsExpiryPasses)
{
    const std::string secret = "server-secret";
    const std::string object = "0f0e0d0c-0b0a-0908-0706-050403020100";
    const auto path = SignedObjectPath(secret, object, "a b.zip", 1000);
    // The space in the name must arrive as %20. The signature comes last, so everything after
    // "sig=" can be taken as its value below.
    ASSERT_EQ(path.rfind("/get/" + object + "/a%20b.zip?exp=1000&sig=", 0), 0u) << path;
    const auto query = path.substr(path.find('?') + 1);
    const auto sig = query.substr(query.find("sig=") + 4);
    EXPECT_EQ(sig.size(), 64u);
    struct Case
    {
        std::string object;
        std::string query;
        std::int64_t now;
        SignatureCheck check;
    };
    // The expiry is exclusive: 1000 is valid at 999 and expired at 1000. The signature covers the
    // object and the expiry as written, so 1001 is bad rather than merely later, and 01000 is bad
    // although it is the same number.
    const Case cases[] = {
        {object, query, 999, SignatureCheck::Valid},
        {object, query, 1000, SignatureCheck::Expired},
        {object, "exp=1001&sig=" + sig, 999, SignatureCheck::Bad},
        {object, "exp=01000&sig=" + sig, 999, SignatureCheck::Bad},
        {object, "exp=1000&sig=" + sig.substr(1), 999, SignatureCheck::Bad},
        {object, "exp=1000&sig=" + std::string(64, '0'), 999, SignatureCheck::Bad},
        {object, "exp=-1&sig=" + sig, 999, SignatureCheck::Bad},
        {object, "exp=1000", 999, SignatureCheck::Bad},
        {object, "sig=" + sig, 999, SignatureCheck::Bad},
        {object, "", 999, SignatureCheck::Bad},
        {"other", query, 999, SignatureCheck::Bad},
        // Repeated keys: the first non-empty value counts.
        {object, "exp=&exp=1000&sig=" + sig, 999, SignatureCheck::Valid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckObjectSignature(secret, c.object, QueryParams(c.query), c.now), c.check) << c.query;
    EXPECT_EQ(CheckObjectSignature("other secret", object, QueryParams(query), 999), SignatureCheck::Bad);
}

TEST(ResourcePaths, RefuseWhatCouldLeaveOrConfuseTheTree)
{
    // Dots inside a longer segment are fine, as in "d..e". The longest path allowed is 1024
    // characters, here the slash and 1023 letters; one more letter is refused below.
    const std::string ok[] = {"/a", "/proj_x/res/a.b3dm", "/a/b c/d..e", "/" + std::string(1023, 'a')};
    for (const auto& path : ok)
        EXPECT_EQ(ResourcePathProblem(path), "") << path;
    // The explicit length keeps the zero byte in the string. Without it the literal would end at
    // "/a", which is a good path.
    const std::string bad[] = {"", "a", "/", "/a/", "//a", "/a//b", "/a/../b", "/..", "/a/.", "/a\\b",
                               std::string("/a\0b", 4), "/" + std::string(1024, 'a')};
    for (const auto& path : bad)
        EXPECT_NE(ResourcePathProblem(path), "") << path;
    // The id counts only in the first segment, and only after a forward slash.
    EXPECT_EQ(ExtractProjGuid("/proj_1234/res/a"), "1234");
    EXPECT_EQ(ExtractProjGuid("/x/proj_1234"), "");
    EXPECT_EQ(ExtractProjGuid("\\proj_1234\\a"), "");
    EXPECT_EQ(ExtractProjGuid("/a/b"), "");
}

TEST(GisFiles, StayBelowTheRootAndFindIndexAndExtensionForms)
{
    TempDir root("zk_cloud_gis");
    // One file for each way of being found: by folder, by a missing extension, and stored
    // compressed.
    root.write("layer/3dSceneLayer.json.gz", "gz");
    root.write("layer/nodes/0/3dNodeIndexDocument.json", "node");
    root.write("layer/nodes/0/geometries/0.bin", "bin");
    root.write("layer/nodes/0/textures/0.dds.gz", "dds");
    root.write("set/tileset.json", "{}");
    const std::string base = root.path().string();
    EXPECT_EQ(FileBelow(base, {"a", "b"}), base + "/a/b");
    // Each segment must be a single plain name. One that carries a separator or a zero byte is
    // refused, not split or cut short.
    for (const std::vector<std::string>& segments :
         {std::vector<std::string>{".."}, {"a", ".."}, {"."}, {""}, {"a/b"}, {"a\\b"}, {std::string("a\0b", 3)}})
        EXPECT_FALSE(FileBelow(base, segments)) << segments.back();
    struct Case
    {
        std::string request;
        std::string found; // "" for none
        bool gzip;
        std::string contentName;
    };
    // A request may name the file, its folder or the file without its extension. For a compressed
    // file contentName drops ".gz", so "textures/0" finds "0.dds.gz" but is named "0.dds".
    const Case cases[] = {
        {"layer", "layer/3dSceneLayer.json.gz", true, "layer/3dSceneLayer.json"},
        {"layer/3dSceneLayer.json", "layer/3dSceneLayer.json.gz", true, "layer/3dSceneLayer.json"},
        {"layer/3dSceneLayer.json.gz", "layer/3dSceneLayer.json.gz", true, "layer/3dSceneLayer.json"},
        {"layer/nodes/0", "layer/nodes/0/3dNodeIndexDocument.json", false, "layer/nodes/0/3dNodeIndexDocument.json"},
        {"layer/nodes/0/geometries/0", "layer/nodes/0/geometries/0.bin", false, "layer/nodes/0/geometries/0.bin"},
        {"layer/nodes/0/textures/0", "layer/nodes/0/textures/0.dds.gz", true, "layer/nodes/0/textures/0.dds"},
        {"set", "set/tileset.json", false, "set/tileset.json"},
        {"set/none.json", "", false, ""},
        {"layer/nodes/1", "", false, ""},
    };
    for (const auto& c : cases) {
        const auto found = ResolveStaticFile(base + "/" + c.request);
        ASSERT_EQ(found.has_value(), !c.found.empty()) << c.request;
        if (found) {
            EXPECT_EQ(found->path, base + "/" + c.found) << c.request;
            EXPECT_EQ(found->gzip, c.gzip) << c.request;
            EXPECT_EQ(found->contentName, base + "/" + c.contentName) << c.request;
        }
    }
}

} // namespace
