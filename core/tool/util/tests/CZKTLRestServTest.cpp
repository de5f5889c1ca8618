/*
 * Runs the REST client against a small HTTP server on the loopback interface and checks results,
 * files and received requests. The fixture packs a text file, hands its bytes to the server as the
 * gzip reply and points the client at the server. Most requests return a text that is empty on
 * success and holds a message otherwise; parsed JSON goes into a shared holder. The server notes
 * headers, queries and uploads before it replies, so a test may read them as soon as its request
 * has ended. The URL helpers at the end need no server.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/tool/util/CZKTLGZipTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/CZKTLRestServ.h"
#include "platform/os/LoopbackPort.h"
#include "testing/LoopbackHttpServer.h"
#include "testing/TempDir.h"

using namespace std::chrono_literals;
using ZKSmartTool::CZKTLJson;
using ZKSmartTool::CZKTLRestServ;
namespace http = web::http;

namespace {

// The fixture packs this text, and the download tests expect it back after unpacking.
const std::string packedText = "unpacked content of the tile";

// A file that cannot be opened reads as empty text, so tests that care about existence check it
// separately.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces older content. The stream is a temporary that closes at the end of the statement, so
// the bytes are written before the next line runs.
void writeFile(const std::filesystem::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// An HTTP server on 127.0.0.1 answering the paths the tests ask for.
class LoopbackServer
{
public:
    // The handler captures this and may run as soon as server_ exists, so the members it uses are
    // declared, and thus initialised, before server_.
    explicit LoopbackServer(std::vector<unsigned char> gzipBody)
        : gzipBody_(std::move(gzipBody)), server_([this](http::http_request request) { handle(std::move(request)); })
    {
    }

    bool isOpen() const { return server_.isOpen(); }
    std::wstring baseUri() const { return server_.baseUri(); }

    // Returns a copy under the lock, because the handler writes from the server's threads. A name
    // that was not recorded gives an empty string, which tests use as proof that nothing arrived.
    std::string received(const std::string& what)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_[what];
    }

private:
    // A later request overwrites the value of an earlier one under the same name.
    void remember(const std::string& what, const std::string& value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        received_[what] = value;
    }

    static void replyText(const http::http_request& request, http::status_code status, const std::string& text)
    {
        request.reply(status, text, "text/plain; charset=utf-8");
    }

    // Chooses the reply by path alone, without the query; the comparison respects case, so /gzip
    // and /GZIP differ. Accept header and query are noted for each request before the branches,
    // and a missing header is noted as empty. Unknown paths, and /echo with a method other than
    // POST, get status 400.
    void handle(http::http_request request)
    {
        const auto path = request.relative_uri().path();
        const auto& method = request.method();
        const auto accept = request.headers().find("Accept");
        remember("accept", accept == request.headers().end() ? "" : accept->second);
        remember("query", request.relative_uri().query());
        if (path == "/json") {
            web::json::value reply;
            reply["answer"] = 42;
            request.reply(http::status_codes::OK, reply);
        } else if (path == "/text") {
            replyText(request, http::status_codes::OK, "not json");
        } else if (path == "/created") {
            replyText(request, http::status_codes::Created, "made");
        } else if (path == "/missing") {
            replyText(request, http::status_codes::NotFound, "not found");
        } else if (path == "/echo" && method == http::methods::POST) {
            // The body may arrive after this function has returned. The continuation therefore
            // holds its own copy of request, which refers to the same underlying request, and
            // sends the reply itself.
            request.extract_json().then([request](web::json::value body) {
                web::json::value reply;
                reply["echo"] = body;
                request.reply(http::status_codes::OK, reply);
            });
        } else if (path == "/upload") {
            request.extract_vector().then([this, request](std::vector<unsigned char> body) {
                // The method is part of the name, such as "upload POST", so that POST and PUT are
                // kept apart. It is stored before the reply, or the test could look too early.
                remember("upload " + request.method(), std::string(body.begin(), body.end()));
                web::json::value reply;
                reply["size"] = static_cast<int>(body.size());
                request.reply(http::status_codes::OK, reply);
            });
        } else if (path == "/gzip" || path == "/GZIP") {
            http::http_response response(http::status_codes::OK);
            // Both paths send the same packed bytes and differ only in the case of the encoding
            // name.
            response.headers().add(http::header_names::content_encoding, path == "/gzip" ? "gzip" : "GZIP");
            response.set_body(gzipBody_);
            request.reply(response);
        } else if (path == "/short") {
            replyText(request, http::status_codes::OK, "short");
        } else if (path == "/slow") {
            // Longer than the time-out of 1 in the time-out test and than the 1400 ms limit in the
            // cancellation test. Shortening it would make both meaningless.
            std::this_thread::sleep_for(1500ms);
            replyText(request, http::status_codes::OK, "late");
        } else {
            replyText(request, http::status_codes::BadRequest, "unexpected");
        }
    }

    std::vector<unsigned char> gzipBody_;
    std::mutex mutex_;
    std::map<std::string, std::string> received_;
    LoopbackHttpServer server_;  // last, so that it stops first
};

class CZKTLRestServTest : public ::testing::Test
{
protected:
    // Order matters: the text is packed first, because the server needs the bytes when it is
    // built, and the client needs the server's address. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override
    {
        writeFile(dir_ / "plain.txt", packedText);
        ASSERT_TRUE(ZKSmartTool::CZKTLGZipTool::ZipFile(wide(dir_ / "plain.txt"), wide(dir_ / "packed.gz")));
        const std::string packed = readFile(dir_ / "packed.gz");
        server_ = std::make_unique<LoopbackServer>(std::vector<unsigned char>(packed.begin(), packed.end()));
        ASSERT_TRUE(server_->isOpen());
        rest_.SetBaseUri(server_->baseUri(), 5);
    }

    // Stops the server before the client and the temporary folder are destroyed with the other
    // members.
    void TearDown() override { server_.reset(); }

    static std::wstring wide(const std::filesystem::path& path) { return path.wstring(); }

    // The result of a request; the client's time-out bounds the wait.
    static std::wstring resultOf(const pplx::task<std::wstring>& request) { return request.get(); }

    // Declared first, because dir_ is initialised from it, and destroyed last, so the folder
    // outlives the server and the client.
    TempDir temp_{"zk-rest"};
    const std::filesystem::path dir_ = temp_.path();
    std::unique_ptr<LoopbackServer> server_;
    CZKTLRestServ rest_;
};

TEST_F(CZKTLRestServTest, JsonRepliesGoIntoTheHolderOnlyOnStatus200)
{
    auto holder = std::make_shared<CZKTLJson>();
    EXPECT_EQ(resultOf(rest_.GetRequestJson(L"/json", holder)), L"");
    EXPECT_EQ((*holder)[L"answer"].AsInt(), 42);

    auto untouched = std::make_shared<CZKTLJson>(7);
    // Only 200 counts as success, so even 201 is reported as an error. The message is the status
    // number directly followed by the body, with nothing between: "201" and "made".
    EXPECT_EQ(resultOf(rest_.GetRequestJson(L"/created", untouched)), L"error response errorcode=201made");
    EXPECT_EQ(resultOf(rest_.GetRequestJson(L"/missing", untouched)), L"error response errorcode=404not found");
    EXPECT_EQ(untouched->AsInt(), 7);

    // The text of a parse error is not fixed here; it only has to be present, and the holder must
    // keep its 7.
    const std::wstring notJson = resultOf(rest_.GetRequestJson(L"/text", untouched));
    EXPECT_FALSE(notJson.empty());
    EXPECT_EQ(untouched->AsInt(), 7);
}

TEST_F(CZKTLRestServTest, PostSendsJsonAndHeaderMapEntriesReplaceEachOther)
{
    CZKTLJson body;
    body[L"name"] = std::wstring(L"Gebäude");
    auto holder = std::make_shared<CZKTLJson>();
    // The two names differ only in case and are the same header in HTTP. The later entry must
    // replace the earlier one, so the server sees one value and not a joined list.
    const CZKTLRestServ::HeaderMap headers = {{L"Accept", L"text/plain"}, {L"accept", L"application/json"}};
    EXPECT_EQ(resultOf(rest_.PostRequestJson(L"/echo?x=1", headers, body, holder)), L"");
    EXPECT_EQ((*holder)[L"echo"][L"name"].AsStr(), L"Gebäude");
    EXPECT_EQ(server_->received("accept"), "application/json");
    EXPECT_EQ(server_->received("query"), "x=1");

    // A null holder is allowed; the reply is then dropped and the request still succeeds.
    EXPECT_EQ(resultOf(rest_.PostRequestJson(L"/echo", body, nullptr)), L"");
}

TEST_F(CZKTLRestServTest, DownloadsAreStoredAndGzipEncodedOnesUnpacked)
{
    const auto target = dir_ / "tile.bin";
    // The reply is stored as tile.bin.gz, unpacked into tile.bin and then removed, so only the
    // target remains.
    EXPECT_EQ(resultOf(rest_.GetRequestFile(L"/gzip", wide(target))), L"");
    EXPECT_EQ(readFile(target), packedText);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "tile.bin.gz"));

    // Only the exact encoding name "gzip" is unpacked.
    const auto raw = dir_ / "raw.bin";
    EXPECT_EQ(resultOf(rest_.GetRequestFile(L"/GZIP", wide(raw))), L"");
    EXPECT_EQ(readFile(raw), readFile(dir_ / "packed.gz"));

    // The packed file arrives beside the target, but a folder is in the target's way.
    const auto blocked = dir_ / "blocked";
    std::filesystem::create_directory(blocked);
    EXPECT_EQ(resultOf(rest_.GetRequestFile(L"/gzip", wide(blocked))), L"ungzip fail");
    // The packed file is removed even when unpacking fails.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "blocked.gz"));

    // A shorter body replaces an older, longer file completely.
    const auto existing = dir_ / "existing.txt";
    writeFile(existing, "a much longer older content");
    EXPECT_EQ(resultOf(rest_.GetRequestFile(L"/short", wide(existing))), L"");
    EXPECT_EQ(readFile(existing), "short");

    const auto missing = dir_ / "missing.txt";
    EXPECT_EQ(resultOf(rest_.GetRequestFile(L"/missing", wide(missing))), L"error response errorcode=404not found");
    // A refused request must not leave a file holding the error text.
    EXPECT_FALSE(std::filesystem::exists(missing));

    // The folder "no" does not exist and is not created by the download, so storing the reply
    // fails.
    EXPECT_FALSE(resultOf(rest_.GetRequestFile(L"/short", wide(dir_ / "no" / "folder.txt"))).empty());
}

TEST_F(CZKTLRestServTest, RepliesComeWithTheirStatusHeadersAndUnpackedBody)
{
    const auto bodyOf = [](const ZKSmartTool::SZKTLHttpReply& reply) {
        return std::string(reply.body.begin(), reply.body.end());
    };
    const ZKSmartTool::SZKTLHttpReply packed = rest_.GetRequestReply(L"/gzip", {}).get();
    EXPECT_EQ(packed.status, 200);
    // The body is already unpacked although the Content-Encoding header still says gzip. A caller
    // that goes by the header would try to unpack it twice.
    EXPECT_EQ(bodyOf(packed), packedText);
    EXPECT_EQ(packed.headers.at(L"Content-Encoding"), L"gzip");
    EXPECT_EQ(packed.error, L"");

    // Here a 404 is a normal reply with status and body, unlike in the calls that return a text.
    const ZKSmartTool::SZKTLHttpReply missing = rest_.GetRequestReply(L"/missing", {{L"Accept", L"text/plain"}}).get();
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(bodyOf(missing), "not found");
    EXPECT_EQ(server_->received("accept"), "text/plain");

    CZKTLRestServ none;
    const ZKSmartTool::SZKTLHttpReply refused = none.GetRequestReply(L"/json", {}).get();
    // Status 0 marks a request that was not sent; the reason is in error.
    EXPECT_EQ(refused.status, 0);
    EXPECT_EQ(refused.error, L"invalid http client");
}

TEST_F(CZKTLRestServTest, UploadsSendTheFileBytes)
{
    const auto file = dir_ / "upload.bin";
    const std::string content(20000, 'z');
    writeFile(file, content);

    // No holder is passed, so the JSON reply with the size is not looked at.
    EXPECT_EQ(resultOf(rest_.PostRequestFile(L"/upload", wide(file))), L"");
    EXPECT_EQ(server_->received("upload POST"), content);

    auto holder = std::make_shared<CZKTLJson>();
    EXPECT_EQ(resultOf(rest_.PutRequestFile(L"/upload", {}, wide(file), holder)), L"");
    EXPECT_EQ(server_->received("upload PUT"), content);
    EXPECT_EQ((*holder)[L"size"].AsInt(), 20000);

    // PUT puts a blank between status and body and POST does not. Code that compares these
    // messages has to know which call made them.
    EXPECT_EQ(resultOf(rest_.PutRequestFile(L"/missing", {}, wide(file), holder)),
              L"error response errorcode=404 not found");
    EXPECT_EQ(resultOf(rest_.PostRequestFile(L"/missing", wide(file))), L"error response errorcode=404not found");
}

TEST_F(CZKTLRestServTest, UploadsOfMissingFilesAndDirectoriesAreRefused)
{
    auto holder = std::make_shared<CZKTLJson>();
    // Covers an empty path, a file that does not exist and a folder. All three are refused with
    // the same message.
    for (const std::wstring& file : {std::wstring(), wide(dir_ / "absent.bin"), wide(dir_)}) {
        EXPECT_EQ(resultOf(rest_.PostRequestFile(L"/upload", file)), L"file not exist");
        EXPECT_EQ(resultOf(rest_.PutRequestFile(L"/upload", {}, file, holder)), L"file not exist");
    }
    // Each test has its own server, so an empty record proves that no POST upload reached it.
    EXPECT_EQ(server_->received("upload POST"), "");
}

TEST_F(CZKTLRestServTest, RequestsWithoutClientAreRefused)
{
    // SetBaseUri has not been called, so there is no client and each kind of request must end with
    // the same message.
    CZKTLRestServ rest;
    EXPECT_FALSE(rest.IsValid());
    auto holder = std::make_shared<CZKTLJson>();
    EXPECT_EQ(resultOf(rest.GetRequestJson(L"/json", holder)), L"invalid http client");
    EXPECT_EQ(resultOf(rest.PostRequestJson(L"/json", CZKTLJson(), holder)), L"invalid http client");
    EXPECT_EQ(resultOf(rest.GetRequestFile(L"/json", wide(dir_ / "x"))), L"invalid http client");
    EXPECT_EQ(resultOf(rest.PostRequestFile(L"/json", wide(dir_ / "plain.txt"))), L"invalid http client");
    EXPECT_EQ(resultOf(rest.PutRequestFile(L"/json", {}, wide(dir_ / "plain.txt"), holder)), L"invalid http client");
    // A bad address throws, and the object stays without a client.
    EXPECT_THROW(rest.SetBaseUri(L"not a uri", 5), std::exception);
    EXPECT_FALSE(rest.IsValid());
}

TEST_F(CZKTLRestServTest, ConnectionFailuresAndTimeOutsEndWithTheirMessage)
{
    CZKTLRestServ refused;
    // The port is meant to have no listener, so connecting fails. The message comes from the
    // system and is only required to be more than the bare word "error".
    refused.SetBaseUri(L"http://127.0.0.1:" + std::to_wstring(zkos::FreeLoopbackPort()), 5);
    auto holder = std::make_shared<CZKTLJson>();
    const std::wstring refusedText = resultOf(refused.GetRequestJson(L"/json", holder));
    EXPECT_FALSE(refusedText.empty());
    EXPECT_NE(refusedText, L"error");

    CZKTLRestServ impatient;
    // The time-out of 1 ends the request before the server answers after 1.5 seconds.
    impatient.SetBaseUri(server_->baseUri(), 1);
    const std::wstring timedOut = resultOf(impatient.GetRequestJson(L"/slow", holder));
    EXPECT_FALSE(timedOut.empty());
    // The holder served both failed requests and must still be the null it was created as.
    EXPECT_TRUE(holder->IsNull());
}

// A request that hangs ends at once when its requests are cancelled, not at the time-out.
TEST_F(CZKTLRestServTest, CancelledRequestsEndAtOnceAndLaterOnesRunAsUsual)
{
    CZKTLRestServ patient;
    // With so long a time-out, only the cancellation can end the requests early.
    patient.SetBaseUri(server_->baseUri(), 1800);
    auto holder = std::make_shared<CZKTLJson>();
    const auto started = std::chrono::steady_clock::now();
    // Starts one request of each result kind without waiting. The third returns a reply object, so
    // its error text is taken out to give all three the same type.
    const pplx::task<std::wstring> requests[] = {
        patient.GetRequestJson(L"/slow", holder),
        patient.GetRequestFile(L"/slow", wide(dir_ / "slow.txt")),
        patient.GetRequestReply(L"/slow", {}).then([](const ZKSmartTool::SZKTLHttpReply& reply) { return reply.error; }),
    };
    patient.CancelRequests();
    for (const pplx::task<std::wstring>& request : requests)
        EXPECT_EQ(request.get(), L"cancelled");
    // The server answers after 1500 ms, so finishing within 1400 ms shows that nobody waited for
    // it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1400ms) << "ended before the server's answer";
    EXPECT_TRUE(holder->IsNull());
    // Cancelling affects the requests already started; the same client must serve new ones
    // afterwards.
    EXPECT_EQ(resultOf(patient.GetRequestJson(L"/json", holder)), L"");
    EXPECT_EQ((*holder)[L"answer"].AsInt(), 42);
}

TEST(CZKTLRestServUrl, AppendsEncodedAccessToken)
{
    // Characters with a meaning in a query are encoded, or the token would be cut or misread: +
    // becomes %2B, & becomes %26, = becomes %3D, % becomes %25 and ; becomes %3B.
    EXPECT_EQ(CZKTLRestServ::AppendAccessToken(L"http://h/v1.0/service/p", L"access_token", L"a+b&c=d%;"),
              L"http://h/v1.0/service/p?access_token=a%2Bb%26c%3Dd%25%3B");
    // An address that already has a query gets the token after "&" instead of "?".
    EXPECT_EQ(CZKTLRestServ::AppendAccessToken(L"http://h/p?x=1", L"access_token", L"t"),
              L"http://h/p?x=1&access_token=t");
    // The slash stays as a separator, while the blank and the two UTF-8 bytes of "ü" are encoded.
    EXPECT_EQ(CZKTLRestServ::FormatPath(L"a b/ü"), L"a%20b/%C3%BC");
}

TEST(CZKTLRestServUrl, SplitsBaseAndPathKeepingThePathsCase)
{
    std::wstring base;
    std::wstring path;
    CZKTLRestServ::SplitUrlAndPath(L"http://Host:8080/Dir/File.txt?x=1", base, path);
    // The host is put in small letters, since its case has no meaning. The path keeps its case and
    // takes the query along.
    EXPECT_EQ(base, L"http://host:8080");
    EXPECT_EQ(path, L"/Dir/File.txt?x=1");

    CZKTLRestServ::SplitUrlAndPath(L"https://example.org/ä/b", base, path);
    EXPECT_EQ(base, L"https://example.org");
    // The path is handed back as written; "ä" is not encoded here.
    EXPECT_EQ(path, L"/ä/b");
}

TEST(CZKTLRestServUrl, QueryMapKeepsFirstOccurrences)
{
    std::map<std::wstring, std::wstring> query = {{L"b", L"kept"}};
    // With true, keys are put in small letters. A=1 becomes "a", so A=3 finds the key taken and is
    // ignored, just as b=2 yields to the entry already in the map. "c" without "=" gets an empty
    // value, and "x%20y" is not decoded.
    CZKTLRestServ::GetUrlQuryMap(L"http://h/p?A=1&b=2&A=3&c&d=x%20y", query, true);
    const std::map<std::wstring, std::wstring> expected = {
        {L"a", L"1"}, {L"b", L"kept"}, {L"c", L""}, {L"d", L"x%20y"}};
    EXPECT_EQ(query, expected);

    std::map<std::wstring, std::wstring> cased;
    // With false the key keeps its capitals.
    CZKTLRestServ::GetUrlQuryMap(L"http://h/p?Key=V", cased, false);
    EXPECT_EQ(cased, (std::map<std::wstring, std::wstring>{{L"Key", L"V"}}));

    std::map<std::wstring, std::wstring> none;
    CZKTLRestServ::GetUrlQuryMap(L"http://h/p", none, true);
    EXPECT_TRUE(none.empty());
}

}  // namespace
