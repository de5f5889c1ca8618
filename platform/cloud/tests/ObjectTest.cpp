/*
 * Checks stored objects and served files over HTTP: byte ranges, signed download addresses, paths
 * that climb out of their folders, cut-off uploads and large downloads. Most tests upload through
 * stored(), which turns the listing entry into a signed target, and fetch that with get(). The
 * interrupted upload uses a raw socket instead, because it must announce more bytes than it sends.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/cloud/tests/TransferTestSupport.h"

using namespace LocalCloud::testing;

namespace {

class Objects : public TransferTest
{
protected:
    // Uploads the content and returns its download target.
    std::string stored(const std::string& path, const std::string& content)
    {
        // ASSERT macros need a function returning void, so a failed upload is recorded here and
        // the helper still goes on to the listing.
        EXPECT_EQ(upload(path, content), 200);
        const auto list = call("POST", "/rf/resource/listByPaths", "[\"" + path + "\"]").at("data");
        return downloadTarget(list.at(0));
    }
    HttpResult get(const std::string& target, const std::string& range = {})
    {
        return server_.Send("GET", target, {}, range.empty() ? "" : "Range: " + range + "\r\n");
    }
};

TEST_F(Objects, RangeRequestsGetPartsOrRefusals)
{
    const std::string content = "0123456789";
    const auto target = stored("/r/digits", content);
    struct Case
    {
        std::string range;
        int status;
        std::string body;
        std::string contentRange;
    };
    // The ten bytes have offsets 0 to 9. An end past the object is cut, so 8-100 gives "89", and
    // -3 counts from the end, giving offsets 7 to 9. A start at 10 or beyond gets 416 with just
    // the size. Several ranges, a reversed one, another unit or an unreadable number are ignored,
    // and the whole content comes back with 200.
    const Case cases[] = {
        {"", 200, content, ""},
        {"bytes=0-", 206, content, "bytes 0-9/10"},
        {"bytes=3-", 206, "3456789", "bytes 3-9/10"},
        {"bytes=2-4", 206, "234", "bytes 2-4/10"},
        {"bytes=8-100", 206, "89", "bytes 8-9/10"},
        {"bytes=-3", 206, "789", "bytes 7-9/10"},
        {"bytes=10-", 416, "", "bytes */10"},
        {"bytes=99-120", 416, "", "bytes */10"},
        {"bytes=0-1,4-5", 200, content, ""},
        {"bytes=5-2", 200, content, ""},
        {"items=0-1", 200, content, ""},
        {"bytes=x-", 200, content, ""},
    };
    for (const auto& c : cases) {
        auto reply = get(target, c.range);
        EXPECT_EQ(reply.status, c.status) << c.range;
        EXPECT_EQ(reply.body, c.body) << c.range;
        // Indexing yields an empty string for a missing header, which matches the empty
        // contentRange of the 200 cases; it also inserts, so reply can't be const.
        EXPECT_EQ(reply.headers["content-range"], c.contentRange) << c.range;
        EXPECT_EQ(reply.headers["content-length"], std::to_string(c.body.size())) << c.range;
    }
}

TEST_F(Objects, TamperedOrExpiredSignaturesAreRefused)
{
    const auto target = stored("/r/file.zip", "zip bytes");
    const auto query = target.substr(target.find('?') + 1);
    // "/oss/get/" is 9 characters long, so the object runs from there to the question mark.
    const auto object = target.substr(9, target.find('?') - 9);
    // Skips the 4 characters of "exp=": in "exp=1700&sig=ab" the & is at 8, and 8 - 4 characters
    // give "1700".
    const auto exp = query.substr(4, query.find('&') - 4);
    const auto sig = query.substr(query.find("sig=") + 4);
    std::string flipped = sig;
    // Swaps in a different character whatever the first one is, and keeps the length.
    flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
    std::string otherObject = object;
    otherObject[0] = otherObject[0] == 'a' ? 'b' : 'a';
    struct Case
    {
        std::string target;
        int status;
        std::string body;
    };
    // Changing the signature, the expiry or the object, or leaving out a parameter, gives the same
    // 403. An added path segment with exp and sig intact gives 404 instead.
    const Case cases[] = {
        {target, 200, "zip bytes"},
        {"/oss/get/" + object + "?exp=" + exp + "&sig=" + flipped, 403, "bad signature"},
        {"/oss/get/" + object + "?exp=" + std::to_string(std::stoll(exp) + 1) + "&sig=" + sig, 403, "bad signature"},
        {"/oss/get/" + otherObject + "?exp=" + exp + "&sig=" + sig, 403, "bad signature"},
        {"/oss/get/" + object + "?exp=" + exp, 403, "bad signature"},
        {"/oss/get/" + object + "?sig=" + sig, 403, "bad signature"},
        {"/oss/get/" + object, 403, "bad signature"},
        {"/oss/get/" + object + "/wrong.zip?exp=" + exp + "&sig=" + sig, 404, "no such object"},
    };
    for (const auto& c : cases) {
        const auto reply = get(c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        EXPECT_EQ(reply.body, c.body) << c.target;
    }
    // The untouched target worked above, so only the time passed can refuse it now, and the body
    // differs from that of a bad signature.
    ASSERT_EQ(server_.Admin("POST", "/_admin/clock", R"({"advanceSeconds":3601})").status, 200);
    const auto expired = get(target);
    EXPECT_EQ(expired.status, 403);
    EXPECT_EQ(expired.body, "url expired");
}

TEST_F(Objects, NoRequestPathLeavesTheServedFolders)
{
    // Files a request must never reach, beside and above the served folders.
    const std::string data = server_.DataFolder();
    std::filesystem::create_directories(data + "/gis/files/site");
    std::filesystem::create_directories(data + "/gis/terrain/dem");
    TempDir outside("zk_cloud_outside");
    outside.write("secret.json", "secret");
    std::ofstream(data + "/gis/files/site/tileset.json") << "{}";
    std::ofstream(data + "/gis/secret.json") << "secret";
    const std::string absolute = outside.path().string() + "/secret.json";
    const auto target = stored("/r/x", "x");
    // A genuine signature, though for another object, so the /oss/get/ cases below don't fail
    // merely for lacking one.
    const auto signedQuery = target.substr(target.find('?'));
    // The same climbs are written with plain dots, encoded dots, encoded slashes and encoded
    // backslashes, then as absolute paths and with a NUL byte. substr(1) drops the leading slash
    // of the absolute path because %2F or the second slash stands in for it.
    const std::string cases[] = {
        "/gis/files/site/../../secret.json",
        "/gis/files/site/%2E%2E/%2E%2E/secret.json",
        "/gis/files/site/..%2F..%2Fsecret.json",
        "/gis/files/site/..%5C..%5Csecret.json",
        "/gis/files/..",
        "/gis/files/%2E%2E/secret.json",
        "/gis/files/site/%2F" + absolute.substr(1),
        "/gis/files/site/" + std::string("%2F") + absolute.substr(1),
        "/gis/files/site//" + absolute.substr(1),
        "/gis/terrain/dem/../../secret.json",
        "/gis/terrain/dem/..%2F..%2Fsecret.json",
        "/gis/terrain/%2E%2E/secret.json",
        "/gis/terrain/dem/%00secret.json",
        "/oss/get/..%2Fcloud.db3" + signedQuery,
        "/oss/get/../cloud.db3" + signedQuery,
        "/oss/get/%2E%2E/%2E%2E/cloud.db3" + signedQuery,
    };
    for (const auto& path : cases) {
        const auto reply = get(path);
        // Any refusal status will do, but the body must hold neither the planted text nor the
        // "SQLite" that opens a database file. A reply echoing a path with "secret" in it would
        // fail too.
        EXPECT_NE(reply.status, 200) << path;
        EXPECT_EQ(reply.body.find("secret"), std::string::npos) << path;
        EXPECT_EQ(reply.body.find("SQLite"), std::string::npos) << path;
    }
    // Shows that the folder really is served, so the refusals above aren't due to a dead route.
    EXPECT_EQ(get("/gis/files/site/tileset.json").status, 200);
}

TEST_F(Objects, InterruptedUploadLeavesNoObject)
{
    const std::string content = randomBytes(1 << 20);
    const auto slot = slotFor("/r/partial.bin", md5Hex(content));
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server_.Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Content-Length announces the full 1 MiB, but only half of it follows, so the server is
        // left waiting for the rest.
        const std::string head = "PUT " + slot.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-LC-Upload-Token: " +
                                 slot.token + "\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n";
        const std::string sent = head + content.substr(0, content.size() / 2);
        // MSG_NOSIGNAL turns a connection closed by the server into an error return instead of a
        // SIGPIPE that would kill the test.
        ASSERT_EQ(::send(fd, sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent.size()));
        // Gives the server time to take in the first half before the connection drops.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(fd);
    }
    // The server notices the closed connection; then the spool file is gone and nothing is listed.
    bool clean = false;
    // Polls for up to 100 times 50 ms, about 5 seconds, and stops as soon as the folder is empty.
    // is_empty throws if tmp doesn't exist.
    for (int waited = 0; waited < 100 && !clean; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        clean = std::filesystem::is_empty(server_.DataFolder() + "/tmp");
    }
    EXPECT_TRUE(clean);
    EXPECT_EQ(listed("/r").size(), 0u);
    // The slot is still unused: a whole upload goes through.
    EXPECT_EQ(put(slot, content).status, 200);
    EXPECT_EQ(listed("/r").size(), 1u);
}

TEST_F(Objects, LargeObjectDownloadedInRangesEqualsTheOriginal)
{
    // Several times the server's 1 MiB read chunk, in pieces that end off the
    // chunk bounds and a short last piece.
    const std::size_t size = (6u << 20) + 12345;
    const std::string content = randomBytes(size, 11);
    const auto target = stored("/r/large.bin", content);
    const std::size_t piece = (2u << 20) + 777;
    std::string joined;
    // With 6303801 bytes and pieces of 2097929, this makes three full pieces and a last one of
    // 10014 bytes. Range ends are inclusive, hence the - 1.
    for (std::size_t first = 0; first < size; first += piece) {
        const auto last = std::min(first + piece, size) - 1;
        const auto reply = get(target, "bytes=" + std::to_string(first) + "-" + std::to_string(last));
        ASSERT_EQ(reply.status, 206) << first;
        ASSERT_EQ(reply.body.size(), last - first + 1) << first;
        joined += reply.body;
    }
    // EXPECT_TRUE keeps a mismatch from printing megabytes of random bytes.
    EXPECT_TRUE(joined == content);
    EXPECT_EQ(get(target, "bytes=" + std::to_string(size) + "-").status, 416);
}

} // namespace
