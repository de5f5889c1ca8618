// What the readers give back, as tables: the content header, the tileset and
// the I3S layer with their errors and warnings, and fetched assets on canned
// responses that misbehave (404, no response, truncated, a page of the
// server's own, held back).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/db/readers/AssetFetch.h"
#include "core/db/readers/I3sLayerReader.h"
#include "core/db/readers/TileContentCheck.h"
#include "core/db/readers/TilesetReader.h"
#include "core/tool/util/CZKTLStrTool.h"
#include "testing/TempDir.h"
#include "testing/db/CannedAssets.h"
#include "testing/db/I3sLayerWriter.h"

namespace {

using ZKSmartDB::SZKDBReadReport;

std::string Narrow(const std::wstring& text)
{
    return CZKTLStrTool::CvtWStrToUtf8(text);
}

// Empty expectation: none. Otherwise the one entry holds the text.
void ExpectOne(const std::vector<std::wstring>& entries, const char* expected, const std::string& what)
{
    if (!*expected) {
        EXPECT_TRUE(entries.empty()) << what << ": " << (entries.empty() ? "" : Narrow(entries.front()));
        return;
    }
    // ASSERT leaves only this function, so the calling test goes on with its next case; it also
    // keeps front() from being called on an empty list.
    ASSERT_EQ(entries.size(), 1u) << what;
    EXPECT_NE(Narrow(entries.front()).find(expected), std::string::npos) << what << ": " << Narrow(entries.front());
}

// Both lists are checked each time, so an unexpected warning fails a case that only names an
// error.
void ExpectReport(const SZKDBReadReport& report, const char* error, const char* warning, const std::string& what)
{
    ExpectOne(report.errors, error, what + " errors");
    ExpectOne(report.warnings, warning, what + " warnings");
}

// Magic, version and byte length, then filler up to the size.
std::string Content(const char* magic, std::uint32_t version, std::uint32_t length, std::size_t size)
{
    std::string bytes(magic, 4);
    // Lowest byte first, the order the reader expects: 40 becomes 28 00 00 00.
    for (std::uint32_t value : {version, length})
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((value >> shift) & 0xff);
    // The resize only lengthens and the substr only shortens. A length larger than the size makes
    // a truncated content, and a size below 12 cuts into the header itself.
    bytes.resize(std::max(size, bytes.size()), '\0');
    return bytes.substr(0, size);
}

// The table separates the ways to fail: the server's page is longer than a header and fails on its
// magic, while the bare "pnts" has the right magic and fails on its size. The two version cases
// have matching lengths, so only the warning remains.
TEST(ContentHeader, ReportsTheContentsThatAreNotWholeAndUnknownVersions)
{
    const struct {
        const char* name;
        const wchar_t* extension;
        std::string bytes;
        const char* error;
        const char* warning;
    } cases[] = {
        {"whole b3dm", L".b3dm", Content("b3dm", 1, 40, 40), "", ""},
        {"whole glb", L".glb", Content("glTF", 2, 20, 20), "", ""},
        {"truncated", L".b3dm", Content("b3dm", 1, 40, 30), "content of 30 bytes, its header says 40", ""},
        {"page of the server", L".b3dm", "<html>502 Bad Gateway</html>", "not a b3dm content", ""},
        {"shorter than a header", L".pnts", "pnts", "not a pnts content", ""},
        {"other magic", L".i3dm", Content("b3dm", 1, 40, 40), "not a i3dm content", ""},
        {"later version", L".cmpt", Content("cmpt", 2, 16, 16), "", "cmpt version 2, read as version 1"},
        {"glTF 1 binary", L".glb", Content("glTF", 1, 20, 20), "", "glb version 1, read as version 2"},
        {"no header to check", L".gltf", "{}", "", ""},
    };
    for (const auto& c : cases) {
        const auto* head = reinterpret_cast<const unsigned char*>(c.bytes.data());
        // The whole content is passed as the head, so both sizes are the same here.
        const auto result = ZKSmartDB::ReadContentHeader(c.extension, head, c.bytes.size(), c.bytes.size());
        ExpectReport(result, c.error, c.warning, c.name);
    }
    const std::string whole = Content("b3dm", 1, 40, 40);
    const auto header =
        ZKSmartDB::ReadContentHeader(L".b3dm", reinterpret_cast<const unsigned char*>(whole.data()), 40, 40);
    EXPECT_EQ(header.model.magic, "b3dm");
    EXPECT_EQ(header.model.version, 1u);
    EXPECT_EQ(header.model.byteLength, 40u);

    // The name needs an extension with a known magic; any other would pass before the disk is
    // touched.
    TempDir dir("zk-reader");
    ExpectReport(ZKSmartDB::ReadContentFile(dir.wide("gone.b3dm")), "content not readable", "", "missing file");
}

TEST(TilesetReader, ReportsWhatItCannotReadAndWhatItReadsAnotherWay)
{
    // In 3D Tiles a box is a centre followed by three half-axis vectors, here the origin and 10
    // along each axis.
    const std::string box = R"("boundingVolume":{"box":[0,0,0,10,0,0,0,10,0,0,0,10]})";
    const struct {
        const char* name;
        std::string json;
        const char* error;
        const char* warning;
    } cases[] = {
        {"tileset", R"({"asset":{"version":"1.0"},"root":{)" + box + R"(,"geometricError":1}})", "", ""},
        {"newer version", R"({"asset":{"version":"2.0"},"root":{)" + box + R"(,"geometricError":1}})", "",
         "tileset version \"2.0\", read as 1.0"},
        {"no bounding volume", R"({"asset":{"version":"1.1"},"root":{"geometricError":1}})",
         "the tileset cannot be read", ""},
        {"no asset", R"({"root":{)" + box + "}}", "the tileset cannot be read", ""},
        {"no root", R"({"asset":{"version":"1.0"}})", "the tileset cannot be read", ""},
        {"truncated", R"({"asset":{"version":"1.0"},"root":{)", "the tileset cannot be read", ""},
        {"a page of the server", "<html>404</html>", "the tileset cannot be read", ""},
    };
    TempDir dir("zk-reader");
    for (const auto& c : cases) {
        // Each case overwrites the same file, and each read starts with a new model, so nothing
        // carries over between cases.
        dir.write("tileset.json", c.json);
        ExpectReport(ZKSmartDB::ReadTilesetFile(dir.wide("tileset.json")), c.error, c.warning, c.name);
    }
    ExpectReport(ZKSmartDB::ReadTilesetFile(dir.wide("none.json")), "the tileset cannot be read", "", "missing");
}

TEST(I3sLayerReader, ReportsTheLayerAndNodesItCannotRead)
{
    TempDir dir("zk-reader");
    std::string error;
    ASSERT_TRUE(ZKSmartDB::testing::SI3sLayerWriter::Grid(1, 10.0, 2, 100.0).Write(dir.path() / "layer", error))
        << error;
    const auto open = [&dir](ZKSmartDB::CI3sLayerReader& reader) {
        // The last character of the directory is dropped because the second part brings its own
        // slash.
        reader.Layer().SetPath(dir.wide().substr(0, dir.wide().size() - 1), L"/layer");
        return reader.ReadLayer(false);
    };
    ZKSmartDB::CI3sLayerReader reader;
    // The untouched layer and its root node are read first, so the errors further down can only
    // come from the damage done to the files.
    ExpectReport(open(reader), "", "", "layer");
    ZKSmartTool::IZKTLI3sNode* root = reader.Layer().GetRootNode();
    ASSERT_NE(root, nullptr);
    ExpectReport(reader.ReadNode(*root), "", "", "root node");

    const std::wstring nodeFile = root->GetNodeFile();
    // The node's path is appended to the layer directory as it stands.
    dir.write("layer" + Narrow(nodeFile), "{ truncated");
    // A new reader is used, since the first has already read its root node. The layer itself still
    // opens, because the broken node file only matters once ReadNode() asks for it.
    ZKSmartDB::CI3sLayerReader again;
    ASSERT_TRUE(open(again).Ok());
    ExpectReport(again.ReadNode(*again.Layer().GetRootNode()), "cannot be read", "", "broken node");

    // With the layer document replaced, the failure moves forward to ReadLayer() and no node is
    // reached.
    dir.write("layer/3dSceneLayer.json", "<html>not found</html>");
    ZKSmartDB::CI3sLayerReader broken;
    ExpectReport(open(broken), "the layer document", "", "broken layer");
}

// Fetching judges the response and not the content: a truncated file or a login page sent with
// status 200 is kept, and it takes ReadContentFile() to find the damage. The 25 bytes of the
// truncated case still hold the full header, so its length is reported and not its magic.
TEST(AssetFetch, KeepsWhatCameAndReportsWhatMisbehaved)
{
    using ZKSmartDB::testing::CCannedAssets;
    const std::string whole = Content("b3dm", 1, 40, 40);
    const struct {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and get all they
        // need as arguments.
        void (*serve)(CCannedAssets&, const std::wstring&, const std::string&);
        const char* fetchError;  // "" when the file is kept
        const char* readError;   // of the kept file
    } cases[] = {
        {"whole", [](CCannedAssets& a, const std::wstring& u, const std::string& b) { a.Serve(u, 200, b); }, "", ""},
        {"404", [](CCannedAssets& a, const std::wstring& u, const std::string&) { a.Serve(u, 404, "gone"); },
         "error response errorcode=404gone", ""},
        {"no response",
         [](CCannedAssets& a, const std::wstring& u, const std::string&) { a.Refuse(u, L"connection refused"); },
         "connection refused", ""},
        {"truncated",
         [](CCannedAssets& a, const std::wstring& u, const std::string& b) { a.Serve(u, 200, b.substr(0, 25)); }, "",
         "content of 25 bytes, its header says 40"},
        {"wrong content",
         [](CCannedAssets& a, const std::wstring& u, const std::string&) { a.Serve(u, 200, "<html>login</html>"); },
         "", "not a b3dm content"},
    };
    for (const auto& c : cases) {
        // A new directory and new canned assets for each case keep files and request counts apart.
        TempDir dir("zk-fetch");
        CCannedAssets assets;
        const std::wstring url = L"http://tiles.test/0/0.b3dm";
        c.serve(assets, url, whole);
        const std::wstring file = dir.wide("tiles/0.b3dm");
        EXPECT_EQ(Narrow(ZKSmartDB::FetchIntoFile(assets, url, file).get()), c.fetchError) << c.name;
        // An empty fetchError means success, so the file has to be there exactly when no error is
        // expected.
        EXPECT_EQ(dir.exists("tiles/0.b3dm"), !*c.fetchError) << c.name;
        if (!*c.fetchError)
            ExpectReport(ZKSmartDB::ReadContentFile(file), c.readError, "", c.name);
        // A kept copy is not asked for again.
        ZKSmartDB::FetchIntoFile(assets, url, file).get();
        // After a failure no file is there and the second fetch asks again, which makes two
        // requests; a kept file, even a damaged one, leaves it at one.
        EXPECT_EQ(assets.Requests(url), *c.fetchError ? 2 : 1) << c.name;
    }
}

TEST(AssetFetch, AHeldResponseLeavesNoFileUntilItComes)
{
    TempDir dir("zk-fetch");
    ZKSmartDB::testing::CCannedAssets assets;
    const std::wstring url = L"http://tiles.test/tileset.json";
    assets.Serve(url, 200, "{}");
    // Held before the fetch starts, so the response cannot arrive ahead of the checks.
    assets.Hold(url);
    auto fetch = ZKSmartDB::FetchIntoFile(assets, url, dir.wide("tileset.json"));
    // Shows that the request has been made and is waiting, so the missing file below is not just a
    // fetch that never began.
    ASSERT_EQ(assets.HeldCount(), 1);
    EXPECT_FALSE(fetch.is_done());
    EXPECT_FALSE(dir.exists("tileset.json"));
    assets.Release();
    // get() waits for the task, so it may only come after Release().
    EXPECT_EQ(fetch.get(), L"");
    EXPECT_EQ(dir.read("tileset.json"), "{}");
}

// Any body is appended to the status text. With status 0 the transport's own error is passed on,
// and "no response" stands in when there is none.
TEST(AssetFetch, ResponsesThatAreNoAsset)
{
    const struct {
        int status;
        const char* body;
        const wchar_t* error;
        const wchar_t* expected;
    } cases[] = {
        {200, "x", L"", L""},
        {404, "not found", L"", L"error response errorcode=404not found"},
        {500, "", L"", L"error response errorcode=500"},
        {0, "", L"request time-out", L"request time-out"},
        {0, "", L"", L"no response"},
    };
    for (const auto& c : cases) {
        ZKSmartDB::SZKDBAssetResponse response;
        response.status = c.status;
        response.body.assign(c.body, c.body + std::char_traits<char>::length(c.body));
        response.error = c.error;
        EXPECT_EQ(ZKSmartDB::ResponseFailure(response), c.expected) << c.status;
    }
}

}  // namespace
