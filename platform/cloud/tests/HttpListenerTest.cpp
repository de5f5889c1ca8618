// The HTTP layer in-process, with small limits and short waits, against
// clients that send what they like.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/cloud/http/HttpListener.h"
#include "platform/cloud/testing/HttpExchange.h"
#include "testing/TempDir.h"

using namespace LocalCloud;
using namespace LocalCloud::testing;
using namespace std::chrono_literals;
using namespace std::string_literals;

namespace {

// Small enough to cross in a test. Bodies kept in memory may have 1024 bytes and spooled ones
// 4096. The close grace of 3 s has to outlast the slow handler, which waits 2 s at most.
HttpSettings smallSettings()
{
    HttpSettings settings;
    settings.maxBodyBytes = 1024;
    settings.maxSpooledBytes = 4096;
    settings.idleTimeout = 300ms;
    settings.headTimeout = 1s;
    settings.stallTimeout = 1s;
    settings.lingerTimeout = 200ms;
    settings.closeGrace = 3s;
    settings.maxConnections = 4;
    return settings;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replies "<method> <target> <body>" (the spool file's content for
// "/spool"); "/refuse" is refused from its head, "/full" spools to a full
// disk, "/slow" waits until released.
class HttpListenerTest : public ::testing::Test
{
protected:
    // Port 0 lets the system pick a free port; tests read the real one from Port().
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(listener_.Open(0, error)) << error;
    }

    // Runs on the listener's threads, hence the atomic counter and the lock. The slow path signals
    // its start, then waits with the mutex released so that release() can enter. The 2 s bound
    // lets it end even if a failed test never releases it.
    CloudReply handle(const CloudRequest& request)
    {
        ++handled_;
        if (request.target == "/slow") {
            std::unique_lock<std::mutex> lock(mutex_);
            slowStarted_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, 2s, [this] { return released_; });
            slowFinished_ = true;
        }
        const std::string body = request.bodyFile.empty() ? request.body : fileText(request.bodyFile);
        return TextReply(200, request.method + " " + request.target + " " + body);
    }

    // Decides from the head alone, before the body is read. A reply in the first member refuses
    // the request, a path in the second sends the body to that file, and an empty result keeps the
    // body in memory. Spool names are numbered so that requests do not share a file.
    Admission admit(const CloudRequest& head)
    {
        if (head.target == "/refuse")
            return {TextReply(403, "refused"), ""};
        if (head.target == "/spool")
            return {std::nullopt, (folder_.path() / ("spool" + std::to_string(++spools_))).string()};
        if (head.target == "/full") {
            // A spool file on a full disk: a link to /dev/full (the link is what goes after the reply).
            const auto link = folder_.path() / "full";
            // The outcome is not needed: a link left by an earlier request serves as well.
            std::error_code ignored;
            std::filesystem::create_symlink("/dev/full", link, ignored);
            return {std::nullopt, link.string()};
        }
        return {};
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    // Uses a fresh connection per request. Without a reply it returns a default result, so callers
    // fail on their status or body check instead of reading an empty list.
    HttpResult one(const std::string& request)
    {
        RawConnection connection(listener_.Port());
        EXPECT_TRUE(connection.Send(request));
        auto replies = connection.Replies(1);
        return replies.empty() ? HttpResult{} : replies.front();
    }

    TempDir folder_{"zk_http"};
    std::atomic<int> handled_{0};
    std::atomic<int> spools_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool slowStarted_ = false;
    bool slowFinished_ = false;
    bool released_ = false;
    // Declared last so that it is destroyed first: its callbacks use the folder, counters, mutex
    // and flags above, which must outlive it.
    HttpListener listener_{[this](const CloudRequest& request) { return handle(request); },
                           [this](const CloudRequest& head) { return admit(head); }, smallSettings()};
};

TEST_F(HttpListenerTest, RefusesOverLimitBodiesFromTheirHeadAndCountsChunks)
{
    // Only the heads are sent: the refusal must not wait for the bodies.
    for (const char* head : {"PUT /x HTTP/1.1\r\nContent-Length: 4294967297\r\n\r\n",
                             "PUT /spool HTTP/1.1\r\nContent-Length: 4097\r\n\r\n",
                             "POST /x HTTP/1.1\r\nContent-Length: 1025\r\n\r\n"}) {
        // The first length is 2^32 + 1, which would shrink to 1 if cut to 32 bits. The other two
        // are one byte over the spooled and the in-memory limit.
        RawConnection connection(listener_.Port());
        ASSERT_TRUE(connection.Send(head));
        const auto replies = connection.Replies(1, 10s);
        ASSERT_EQ(replies.size(), 1u) << head;
        EXPECT_EQ(replies[0].status, 413) << head;
        EXPECT_EQ(replies[0].headers.at("connection"), "close");
        EXPECT_TRUE(connection.EndsWithin(10s));
    }
    // A chunked body is refused once it passes the limit, before its end.
    RawConnection chunked(listener_.Port());
    ASSERT_TRUE(chunked.Send("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // Hex 200 is 512, so two chunks just fill the 1024 bytes and the third passes the limit. The
    // final zero chunk is never sent, so a listener waiting for the end would not answer.
    for (int i = 0; i < 3; ++i)
        chunked.Send("200\r\n" + std::string(512, 'a') + "\r\n");
    const auto replies = chunked.Replies(1, 10s);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 413);
    EXPECT_EQ(handled_, 0);

    // Within the limits, both forms arrive whole.
    EXPECT_EQ(one("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n").body,
              "POST /x abcde");
    // Exactly at the spooled limit, which is still allowed, and four times what fits in memory.
    EXPECT_EQ(one("PUT /spool HTTP/1.1\r\nContent-Length: 4096\r\n\r\n" + std::string(4096, 's')).body,
              "PUT /spool " + std::string(4096, 's'));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << "spool files go after the reply";
}

TEST_F(HttpListenerTest, RefusesBadHeadsAndChunkSizes)
{
    struct Case
    {
        std::string request;
        int status;
    };
    // The NUL case needs the s suffix to keep its full length. The chunk cases have a valid head,
    // so their 400 can only come from reading the body.
    const Case cases[] = {
        {"GET /" + std::string(8192, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"GET / HTTP/1.1\r\nX: " + std::string(70000, 'v') + "\r\n\r\n", 431},
        {"GET /a\0/b HTTP/1.1\r\n\r\n"s, 400},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nabc\r\n", 400},
        {"GET / HTTP/1.1\r\nExpect: 102-processing\r\n\r\n", 417},
    };
    for (const auto& c : cases) {
        const auto reply = one(c.request);
        EXPECT_EQ(reply.status, c.status) << c.request.substr(0, 40);
    }
    // Refused requests must not reach the handler, not even those whose head was fine.
    EXPECT_EQ(handled_, 0);
}

TEST_F(HttpListenerTest, ServesPipelinedRequestsInOrder)
{
    RawConnection connection(listener_.Port());
    ASSERT_TRUE(connection.Send("GET /1 HTTP/1.1\r\n\r\n"
                                "POST /2 HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
                                "POST /3 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nd\r\n0\r\n\r\n"
                                "GET /4 HTTP/1.1\r\nConnection: close\r\n\r\n"
                                "GET /5 HTTP/1.1\r\n\r\n"));
    // Asks for one more reply than may come: request 4 closes the connection, so request 5 must go
    // unanswered although it was already sent.
    const auto replies = connection.Replies(5);
    ASSERT_EQ(replies.size(), 4u) << "nothing after a request that closes";
    // The trailing space is the handler's separator before an empty body.
    EXPECT_EQ(replies[0].body, "GET /1 ");
    EXPECT_EQ(replies[1].body, "POST /2 abc");
    EXPECT_EQ(replies[2].body, "POST /3 d");
    EXPECT_EQ(replies[3].body, "GET /4 ");
    EXPECT_TRUE(connection.EndsWithin(10s));
}

TEST_F(HttpListenerTest, AnswersExpectContinueAndRefusesFromTheHead)
{
    RawConnection accepted(listener_.Port());
    // Only the head goes out first. The body follows once the interim 100 has arrived, and the
    // final reply is then read separately.
    ASSERT_TRUE(accepted.Send("PUT /spool HTTP/1.1\r\nContent-Length: 4\r\nExpect: 100-continue\r\n\r\n"));
    auto replies = accepted.Replies(1, 10s);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 100);
    ASSERT_TRUE(accepted.Send("data"));
    replies = accepted.Replies(1, 10s);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[0].body, "PUT /spool data");

    // A refusal comes instead of the interim reply, and the body is never read.
    RawConnection refused(listener_.Port());
    ASSERT_TRUE(refused.Send("PUT /refuse HTTP/1.1\r\nContent-Length: 1000\r\nExpect: 100-continue\r\n\r\n"));
    replies = refused.Replies(1, 10s);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 403);
    EXPECT_EQ(replies[0].body, "refused");
    EXPECT_TRUE(refused.EndsWithin(10s));
}

TEST_F(HttpListenerTest, SaysWhenTheDiskIsFull)
{
    const auto reply = one("PUT /full HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789");
    // Writes to /dev/full fail for lack of space, so the listener must answer by itself; the
    // handler is not called.
    EXPECT_EQ(reply.status, 507);
    EXPECT_EQ(reply.body, "disk full");
    EXPECT_EQ(handled_, 0);
    // Cleaning up the spool path must remove the link, not the device it points to.
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_F(HttpListenerTest, EndsIdleAndStalledConnections)
{
    // Three kinds of waiting are covered: a connection that sends nothing, one that goes quiet
    // after a served request, and one that stops within a head. The last gets a 408 before it is
    // closed.
    RawConnection silent(listener_.Port());
    EXPECT_TRUE(silent.EndsWithin(10s));

    RawConnection kept(listener_.Port());
    ASSERT_TRUE(kept.Send("GET /a HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(kept.Replies(1).size(), 1u);
    EXPECT_TRUE(kept.EndsWithin(10s));

    RawConnection halfHead(listener_.Port());
    ASSERT_TRUE(halfHead.Send("GET /a HTTP/1.1\r\nHost"));
    const auto replies = halfHead.Replies(1, 3s);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 408);
    EXPECT_TRUE(halfHead.EndsWithin(10s));
}

TEST_F(HttpListenerTest, RefusesConnectionsBeyondTheLimit)
{
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(std::make_unique<RawConnection>(listener_.Port()));
        ASSERT_TRUE(open.back()->Send("GET /keep HTTP/1.1\r\n\r\n"));
        // Waiting for the reply proves that this connection was accepted and counted before the
        // next one opens. The four must still be open when the fifth arrives, which has to happen
        // within the 300 ms idle limit.
        ASSERT_EQ(open.back()->Replies(1).size(), 1u);
    }
    RawConnection extra(listener_.Port());
    // The extra client sends nothing: the 503 comes on connecting.
    const auto replies = extra.Replies(1, 10s);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 503);
}

TEST_F(HttpListenerTest, CloseWaitsForRunningHandlers)
{
    RawConnection idle(listener_.Port());
    RawConnection slow(listener_.Port());
    ASSERT_TRUE(slow.Send("GET /slow HTTP/1.1\r\n\r\n"));
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Close must not be called before the handler is running, or there would be nothing for it
        // to wait for.
        ASSERT_TRUE(changed_.wait_for(lock, 2s, [this] { return slowStarted_; }));
    }
    // The release comes from another thread because Close blocks this one. The 200 ms delay gives
    // Close time to begin while the handler still waits.
    std::thread releaser([this] {
        std::this_thread::sleep_for(200ms);
        release();
    });
    listener_.Close();
    EXPECT_TRUE(slowFinished_) << "Close returned while a handler ran";
    releaser.join();
    // The reply of the running handler must still be delivered, even though the listener was
    // closing when it was made.
    const auto replies = slow.Replies(1, 10s);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].body, "GET /slow ");
    EXPECT_TRUE(idle.EndsWithin(10s));
    // The port number stays known after Close, but nothing accepts on it.
    EXPECT_FALSE(RawConnection(listener_.Port()).Connected());
}

} // namespace
