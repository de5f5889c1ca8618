/*
 * Drives the resource endpoints of a test server over HTTP: a slot is requested, bytes are put
 * into it, the resource shows up in a listing, and a list entry yields the target that downloads
 * the bytes again. The tests follow that path where it succeeds and where an upload, a record, a
 * path or an enterprise is refused. Two kinds of status appear: Send and put give the HTTP status,
 * while call gives a JSON envelope whose own code is read with codeOf. Within a test the order of
 * steps matters, because later counts build on what earlier steps stored.
 */
#include <cpprest/http_client.h>

#include <filesystem>

#include "platform/cloud/tests/TransferTestSupport.h"

using namespace LocalCloud::testing;

namespace {

class Resources : public TransferTest
{
};

// This is a string prefix of "/proj_p1/resource" but not a parent folder of it, which the folder
// delete further down depends on.
const std::string folder = "/proj_p1/res";

TEST_F(Resources, UploadIsListedFromItsArrivalAndDownloadsAsSent)
{
    const std::string content = "plain resource bytes";
    ASSERT_EQ(upload(folder + "/a.txt", content), 200);
    // No upload record was sent (the quick variant): the resource is listed all the same.
    const auto list = listed(folder);
    // An ASSERT, since at(0) on an empty list would throw instead of giving a readable failure.
    ASSERT_EQ(list.size(), 1u) << list.serialize();
    EXPECT_EQ(list.at(0).at("path").as_string(), folder + "/a.txt");
    EXPECT_EQ(list.at(0).at("md5").as_string(), md5Hex(content));
    // Without a record the listed size is the number of bytes that arrived, here 20.
    EXPECT_EQ(list.at(0).at("size").as_number().to_int64(), static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(list.at(0).at("downloadUrl").as_string(), server_.Url() + "/oss");
    const auto download = server_.Send("GET", downloadTarget(list.at(0)));
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, content);
    // Plain bytes must not be labelled as compressed, or a client would try to unpack them.
    EXPECT_EQ(download.headers.count("content-encoding"), 0u);
    EXPECT_FALSE(call("GET", "/rf/resource/listByPathDirND?path=" + folder).at("data").at(0).has_field("md5"));

    // The upload record confirms the content's MD5 and sets size and project.
    const std::string record = R"([{"md5":")" + md5Hex(content) + R"(","path":")" + folder +
                               R"(/a.txt","size":99,"projectId":"p1"}])";
    // The recorded size of 99 differs from the 20 bytes sent, so the next check can tell which of
    // the two is listed.
    EXPECT_EQ(codeOf(call("POST", "/rf/resource/batchSaveUploadRecord", record)), 200);
    EXPECT_EQ(listed(folder).at(0).at("size").as_number().to_int64(), 99);
    struct Case
    {
        std::string body;
        int code;
        std::string msg;
    };
    // The first two rows send the same wrong MD5: where a resource exists the mismatch gives 400,
    // where nothing was uploaded the missing resource gives 404. The third row sends its size as a
    // string.
    const Case refused[] = {
        {R"([{"md5":"00","path":")" + folder + R"(/a.txt","size":1,"projectId":"p1"}])", 400,
         "bad request: md5 mismatch: " + folder + "/a.txt"},
        {R"([{"md5":"00","path":")" + folder + R"(/none","size":1,"projectId":"p1"}])", 404,
         "resource not uploaded: " + folder + "/none"},
        {R"([{"md5":"00","path":")" + folder + R"(/a.txt","size":"1","projectId":"p1"}])", 400, ""},
    };
    for (const auto& c : refused) {
        const auto reply = call("POST", "/rf/resource/batchSaveUploadRecord", c.body);
        EXPECT_EQ(codeOf(reply), c.code) << c.body;
        // An empty msg leaves the wording open, so just the code is compared.
        if (!c.msg.empty()) {
            EXPECT_EQ(reply.at("msg").as_string(), c.msg);
        }
    }
}

TEST_F(Resources, CapabilitiesStayOutOfLogAndJournal)
{
    const std::string content = "secret-free content";
    const auto slot = slotFor(folder + "/c.txt", md5Hex(content));
    ASSERT_EQ(put(slot, content).status, 200);
    // The first PUT has used up the slot, hence the 404; the token thereby passes through a
    // refused request as well as an accepted one.
    EXPECT_EQ(server_.Send("PUT", slot.target, content, "X-LC-Upload-Token: " + slot.token + "\r\n").status, 404);
    const auto target = downloadTarget(listed(folder).at(0));
    ASSERT_EQ(server_.Send("GET", target).status, 200);
    // Skips the four characters of "sig=" and takes the rest of the target, which presumes that
    // sig is its last parameter.
    const auto sig = target.substr(target.find("sig=") + 4);
    const auto slotId = slot.target.substr(slot.target.rfind('/') + 1);
    // Read after the last request, so that the uploads and the download have already been
    // recorded.
    const std::string recorded = server_.LogText() + server_.Journal().serialize();
    for (const auto& secret : {slot.token, sig, slotId})
        EXPECT_EQ(recorded.find(secret), std::string::npos) << secret;
}

TEST_F(Resources, GzipUploadListsTheSourceMd5AndACpprestClientUnpacksIt)
{
    std::string content;
    // Each line is 10 characters plus the digits of its number, which adds up to 26890 bytes of
    // repetitive text.
    for (int i = 0; i < 2000; ++i)
        content += "{\"line\":" + std::to_string(i) + "}\n";
    ASSERT_EQ(upload(folder + "/model.json", content, true), 200);
    const auto entry = listed(folder).at(0);
    // The listed MD5 is that of the unpacked content, not of the gzip bytes that were sent.
    EXPECT_EQ(entry.at("md5").as_string(), md5Hex(content));

    auto raw = server_.Send("GET", downloadTarget(entry));
    EXPECT_EQ(raw.headers["content-encoding"], "gzip");
    // Send hands over the body still packed. Comparing it with a fresh packing needs gzipBytes to
    // give equal output for equal input.
    EXPECT_EQ(raw.body, gzipBytes(content));

    web::http::client::http_client_config config;
    // Makes cpprestsdk ask for a compressed response and unpack it, so extract_vector below
    // already yields the source bytes.
    config.set_request_compressed_response(true);
    web::http::client::http_client client(server_.Url(), config);
    const auto response = client.request(web::http::methods::GET, downloadTarget(entry)).get();
    ASSERT_EQ(response.status_code(), 200);
    const auto bytes = response.extract_vector().get();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
}

TEST_F(Resources, RefusedUploadsStoreNothing)
{
    const std::string content = "content";
    // The three slots are issued before the clock is moved. This one is the target of several
    // refused PUTs first and must still work afterwards.
    const auto good = slotFor(folder + "/x.bin", md5Hex(content));
    const auto gzipSlot = slotFor(folder + "/y.bin", md5Hex(content), true);
    const auto expiring = slotFor(folder + "/z.bin", md5Hex(content));
    struct Case
    {
        std::string name;
        std::string target;
        std::string token;
        std::string body;
        int status;
        std::string text;
    };
    // In the last row the slot's MD5 matches the very bytes sent, so the refusal can come from the
    // unpacking alone. The unknown slot is tried with a token that is valid for another slot and
    // still gives 404, not 403.
    const Case cases[] = {
        {"wrong token", good.target, "wrong-token-0123456789", content, 403, "bad upload token"},
        {"no token", good.target, "", content, 403, "bad upload token"},
        {"unknown slot", "/oss/put/0123456789abcdef0123456789abcdef", good.token, content, 404, "no such upload"},
        {"md5 mismatch", good.target, good.token, content + "!", 400, "md5 mismatch"},
        {"not gzip", gzipSlot.target, gzipSlot.token, content, 400, "bad gzip"},
    };
    for (const auto& c : cases) {
        // The "no token" case still sends the header line, with an empty value.
        const auto reply = server_.Send("PUT", c.target, c.body, "X-LC-Upload-Token: " + c.token + "\r\n");
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_EQ(reply.body, c.text) << c.name;
    }
    EXPECT_EQ(listed(folder).size(), 0u);
    // Three of the refusals above were aimed at this slot and did not use it up.
    ASSERT_EQ(put(good, content).status, 200);
    // A slot takes one upload only.
    EXPECT_EQ(put(good, content).status, 404);
    // 3601 seconds outlast the unused slot, which then answers 410, unlike the 404 of a slot
    // already used.
    ASSERT_EQ(server_.Admin("POST", "/_admin/clock", R"({"advanceSeconds":3601})").status, 200);
    EXPECT_EQ(put(expiring, content).status, 410);
    EXPECT_EQ(listed(folder).size(), 1u);
    // Only the accepted upload left a file behind.
    std::size_t objects = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(server_.DataFolder() + "/objects"))
        objects += entry.is_regular_file();
    EXPECT_EQ(objects, 1u);
}

TEST_F(Resources, ListsDeletesAndRefusesByPath)
{
    // Each resource has its own name as content, so md5Hex("/a") identifies this upload later on.
    for (const char* name : {"/a", "/b", "/sub/c"})
        ASSERT_EQ(upload(folder + name, name), 200);
    ASSERT_EQ(upload("/proj_p1/resource/d", "d"), 200);
    EXPECT_EQ(listed(folder).size(), 3u);
    EXPECT_EQ(listed("/proj_p1").size(), 4u);
    // Another enterprise sees none of them; what it writes at the same path is its own.
    EXPECT_EQ(listed("/proj_p1", otherToken).size(), 0u);
    ASSERT_EQ(put(slotFor(folder + "/a", md5Hex("other"), false, otherToken), "other").status, 200);
    EXPECT_EQ(listed("/proj_p1", otherToken).size(), 1u);
    EXPECT_EQ(listed(folder).at(0).at("md5").as_string(), md5Hex("/a"));

    // The paths are requested with b before a, and the reply keeps that order instead of sorting.
    const auto paths = call("POST", "/rf/resource/listByPaths", R"([")" + folder + R"(/b",")" + folder + R"(/a"])");
    ASSERT_EQ(paths.at("data").size(), 2u);
    EXPECT_EQ(paths.at("data").at(0).at("path").as_string(), folder + "/b");
    const auto nd = call("POST", "/rf/resource/listByPathsND", R"([")" + folder + R"(/a"])").at("data").at(0);
    EXPECT_FALSE(nd.has_field("md5"));
    EXPECT_TRUE(nd.has_field("downloadPath"));
    // One missing path fails the whole request although "/a" exists, and the message names the
    // first missing path in request order.
    const auto absent = call("POST", "/rf/resource/listByPaths", R"([")" + folder + R"(/a","/x/1","/x/2"])");
    EXPECT_EQ(codeOf(absent), 404);
    EXPECT_EQ(absent.at("msg").as_string(), "resource not found: /x/1");
    EXPECT_EQ(codeOf(call("POST", "/rf/resource/listByPathsND", R"(["/x/1"])")), 404);

    // The backslash case holds two backslashes after C++ unescaping, which JSON turns into one, so
    // the path to be refused is /a\b.
    for (const char* bad : {"a/b", "/a//b", "/a/../b", "/a/./b", "/a\\\\b", "/a/"}) {
        const auto reply = call("POST", "/rf/resource/postForUploadResourceUrlList",
                                R"([{"md5":"00","path":")" + std::string(bad) + R"("}])");
        EXPECT_EQ(codeOf(reply), 400) << bad;
    }

    // A path that does not exist is no error for a delete: "/a" goes, "/never" is passed over, and
    // three resources become two.
    EXPECT_EQ(codeOf(call("POST", "/rf/resource/batchDelete", R"([")" + folder + R"(/a","/never"])")), 200);
    EXPECT_EQ(listed(folder).size(), 2u);
    EXPECT_EQ(codeOf(call("POST", "/rf/resource/deleteByPathDir?path=/", "null")), 400);
    EXPECT_EQ(codeOf(call("POST", "/rf/resource/deleteByPathDir?path=", "null")), 400);
    // "/proj_p1/res" is a folder: "/proj_p1/resource" is not inside it.
    EXPECT_EQ(codeOf(call("POST", "/rf/resource/deleteByPathDir?path=" + folder, "null")), 200);
    EXPECT_EQ(listed("/proj_p1").size(), 1u);
    EXPECT_EQ(listed("/proj_p1").at(0).at("path").as_string(), "/proj_p1/resource/d");
}

// Ownership holds when the bytes arrive, not only when the slot is issued:
// another enterprise's slot taken before the project was made cannot write
// into it, and what it uploaded there before keeps no one out.
TEST_F(Resources, AnotherEnterpriseCannotTakeAProjectsPaths)
{
    // The project does not exist yet, so the other enterprise is still given a slot for its path.
    // This one stays unused until the project has an owner.
    const auto early = slotFor("/proj_p9/a.txt", md5Hex("eve"), false, otherToken);
    ASSERT_EQ(put(slotFor("/proj_p9/b.txt", md5Hex("eve b"), false, otherToken), "eve b").status, 200);
    ASSERT_EQ(codeOf(call("POST", "/bp/project/batchInsert", R"([{"id":"p9","name":"P9","type":"CIM"}])")), 200);
    ASSERT_EQ(upload("/proj_p9/a.txt", "demo a"), 200);
    ASSERT_EQ(upload("/proj_p9/b.txt", "demo b"), 200);

    // Token and MD5 are right and the slot is unused, so ownership is what refuses these bytes.
    const auto refused = put(early, "eve");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, "no permission");
    const auto list = listed("/proj_p9");
    ASSERT_EQ(list.size(), 2u) << list.serialize();
    EXPECT_EQ(list.at(0).at("md5").as_string(), md5Hex("demo a"));
    EXPECT_EQ(list.at(1).at("md5").as_string(), md5Hex("demo b"));
    // The early upload remains visible to the enterprise that made it, beside the owner's resource
    // at the same path.
    EXPECT_EQ(listed("/proj_p9", otherToken).at(0).at("md5").as_string(), md5Hex("eve b"));
}

} // namespace
