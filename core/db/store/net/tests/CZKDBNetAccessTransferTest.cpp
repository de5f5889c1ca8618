/*
 * Checks what the client does when a transfer goes wrong: a listed path that climbs out of its
 * folder, a body cut short, a storage that does not answer. Two servers inside the test process
 * play the storage. CutOffStorage uses raw sockets and a thread of its own, since it has to break
 * its promise about the body length; SilentStorage keeps requests open until a test answers them.
 * Tests point the client at their Url(), then look at result texts, local files and the requests
 * that arrived.
 */
#include "testing/db/CloudClientFixture.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/LoopbackHttpServer.h"
#include "testing/TempDir.h"

namespace ZKSmartDB::testing {
namespace {

// A storage that promises a megabyte and hangs up after a kilobyte.
class CutOffStorage
{
public:
    CutOffStorage()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so bind() picks a free one and getsockname() reads it back for Url().
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Started last, because serve() uses listener_. If the setup failed before this, port_
        // stays 0 and the destructor finds no thread to join.
        thread_ = std::thread([this] { serve(); });
    }
    ~CutOffStorage()
    {
        // The order matters: serve() uses listener_ until it ends, so the thread is stopped and
        // joined before the socket is closed.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        ::close(listener_);
    }
    std::wstring Url() const { return L"http://127.0.0.1:" + std::to_wstring(port_); }

private:
    void serve()
    {
        while (!stop_) {
            pollfd watched{listener_, POLLIN, 0};
            // Waiting at most 50 ms, instead of blocking in accept(), lets the loop notice stop_
            // when no client connects.
            if (::poll(&watched, 1, 50) <= 0)
                continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::string request;
            char buffer[1024];
            // The request may arrive in pieces, with the blank line split between two of them, so
            // the search runs over the text collected so far.
            while (request.find("\r\n\r\n") == std::string::npos) {
                const auto got = ::recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            // Sends 1024 of the promised 1048576 body bytes before closing. MSG_NOSIGNAL keeps a
            // client that has already gone from ending the test process with SIGPIPE.
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" + std::string(1024, 'x');
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on one thread while serve() reads it on another.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class TransferTest : public CloudClientTest
{
protected:
    TempDir dir_{"zkdb-net"};
};

TEST_F(TransferTest, AListedPathLeavingTheFolderFailsTheListing)
{
    ArmFault(R"({"pathPrefix":"/v1.0/service/rf/resource/listByPathDir","count":1,"envelope":{"code":200,"data":[
        {"path":"/proj_a/ok.bin","md5":"","downloadUrl":"http://127.0.0.1:1","downloadPath":"/x"},
        {"path":"/proj_a/../../etc/passwd","md5":"","downloadUrl":"http://127.0.0.1:1","downloadPath":"/y"}]}})");
    // The size must stay 1: one bad path rejects the whole listing, including the good entry
    // before it.
    auto listed = std::make_shared<std::vector<SZKDBPathFile>>(1);

    EXPECT_EQ(net_.FindByPathDir(L"/proj_a", listed).get(), L"error resource path: /proj_a/../../etc/passwd");
    EXPECT_EQ(listed->size(), 1u);
}

TEST_F(TransferTest, ACutOffDownloadLeavesTheLocalFileAsItWas)
{
    CutOffStorage storage;
    // The path is left empty, so the error lines, built as "path: reason", begin with ": ".
    SZKDBPathFile entry;
    entry.downloadUrl = storage.Url();
    entry.downloadPath = L"/obj";
    dir_.write("kept.bin", "old");

    const std::wstring text =
        net_.DownloadPathFileAry({entry, entry}, {dir_.wide("kept.bin"), dir_.wide("new/fresh.bin")}, false).get();

    EXPECT_EQ(text.rfind(L": ", 0), 0u) << Narrow(text);
    EXPECT_NE(text.find(L"\r\n: "), std::wstring::npos);
    // One target existed and one did not. A failed download must neither overwrite the first with
    // partial data nor create the second.
    EXPECT_EQ(dir_.read("kept.bin"), "old");
    EXPECT_FALSE(dir_.exists("new/fresh.bin"));
    EXPECT_TRUE(FilesEndingWith(dir_.path(), ".part").empty());
}

// A storage that answers nothing until it is told to.
class SilentStorage
{
public:
    SilentStorage()
        : server_([this](web::http::http_request request) {
              std::lock_guard<std::mutex> lock(mutex_);
              paths_.push_back(request.relative_uri().path());
              // Copies of an http_request share one underlying request, so the stored copy can
              // still be answered after this handler has returned.
              held_.push_back(request);
              mostAtOnce_ = std::max(mostAtOnce_, held_.size());
              arrived_.notify_all();
          })
    {
    }
    // Answers what is still held, so that no client request is left hanging when a test ends
    // early.
    ~SilentStorage()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (web::http::http_request& request : held_)
            request.reply(web::http::status_codes::ServiceUnavailable);
    }
    std::wstring Url() const { return server_.baseUri(); }
    // Counts the requests held at the moment, a number that AnswerOldest() lowers.
    bool WaitForRequests(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return held_.size() >= count; });
    }
    // Counts the requests that ever arrived, since paths_ does not shrink when one is answered.
    bool WaitForArrivals(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(30), [&] { return paths_.size() >= count; });
    }
    // Answers the oldest request it holds; false when it holds none.
    bool AnswerOldest()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (held_.empty())
            return false;
        // Reply and removal happen under the lock. A request that follows this reply cannot be
        // recorded before the answered one is gone, which keeps mostAtOnce_ exact.
        held_.front().reply(web::http::status_codes::OK);
        held_.erase(held_.begin());
        return true;
    }
    std::size_t MostAtOnce()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return mostAtOnce_;
    }
    std::vector<std::string> Paths()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<web::http::http_request> held_;
    std::vector<std::string> paths_;
    std::size_t mostAtOnce_ = 0;
    // Declared last and so destroyed first, while the mutex and the lists its handler uses still
    // exist.
    LoopbackHttpServer server_;
};

// Without the cancellation each would wait for the client's half-hour time-out.
TEST_F(TransferTest, CancellingEndsEveryHangingDownloadAtOnce)
{
    SilentStorage storage;
    const pplx::task<std::wstring> downloads[] = {
        net_.ProcessFileByUrl(dir_.wide("by-url.bin"), storage.Url() + L"/obj?sign=1"),
        net_.ProcessFileByUrl(dir_.wide("by-base.bin"), storage.Url(), L"/obj"),
        net_.GetUrlReply(storage.Url() + L"/obj", {}).then([](const ZKSmartTool::SZKTLHttpReply& reply) {
            return reply.error;
        }),
    };
    // Without this wait the cancellation could come before the requests are under way, and the
    // test would not show that running ones end.
    ASSERT_TRUE(storage.WaitForRequests(std::size(downloads)));
    net_.CancelRequests();
    for (const pplx::task<std::wstring>& download : downloads) {
        // A pplx task has no wait with a time limit, so a continuation fulfils a promise whose
        // future has one. Taking the task as its argument, the continuation runs even if the
        // download threw. The shared pointer keeps the promise alive should the assertion leave
        // the test first.
        auto ended = std::make_shared<std::promise<void>>();
        std::future<void> endedFuture = ended->get_future();
        download.then([ended](const pplx::task<std::wstring>&) { ended->set_value(); });
        ASSERT_EQ(endedFuture.wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << "a download still ran after the cancellation";
        EXPECT_EQ(download.get(), L"cancelled");
    }
    EXPECT_FALSE(dir_.exists("by-url.bin"));
}

// Each reply holds a download thread until it is over: no more requests are
// at the service than the scheduler has threads, the rest follow in the order asked.
TEST_F(TransferTest, NoMoreRepliesAreInFlightThanTheDownloadThreads)
{
    constexpr std::size_t threads = 8;
    constexpr std::size_t asked = 12;
    SilentStorage storage;
    std::vector<pplx::task<ZKSmartTool::SZKTLHttpReply>> replies;
    for (std::size_t i = 0; i < asked; ++i)
        replies.push_back(net_.GetUrlReply(storage.Url() + L"/tile" + std::to_wstring(i), {}));
    ASSERT_TRUE(storage.WaitForArrivals(threads));
    // Each answer should let one waiting request through. After the first answer 9 arrivals are
    // expected; from the fourth on it is min(12, answered + 8) = 12.
    for (std::size_t answered = 1; answered <= asked; ++answered) {
        ASSERT_TRUE(storage.AnswerOldest());
        ASSERT_TRUE(storage.WaitForArrivals(std::min(asked, answered + threads)));
    }
    for (const pplx::task<ZKSmartTool::SZKTLHttpReply>& reply : replies)
        EXPECT_EQ(reply.get().status, 200) << Narrow(reply.get().error);
    // Equality checks both sides: the limit of 8 was reached and not exceeded.
    EXPECT_EQ(storage.MostAtOnce(), threads);
    const std::vector<std::string> paths = storage.Paths();
    ASSERT_EQ(paths.size(), asked);
    // The first eight run side by side and may arrive in any order. The other four, tile8 to
    // tile11, are let in one by one, so their order is fixed.
    for (std::size_t i = threads; i < asked; ++i)
        EXPECT_EQ(paths[i], "/tile" + std::to_string(i)) << "the waiting requests go in the order asked";
}

}  // namespace
}  // namespace ZKSmartDB::testing
