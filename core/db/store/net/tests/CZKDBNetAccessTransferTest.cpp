#include "testing/db/CloudClientFixture.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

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
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CutOffStorage()
    {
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
            if (::poll(&watched, 1, 50) <= 0)
                continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const auto got = ::recv(connection, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" + std::string(1024, 'x');
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }

    int listener_ = -1;
    int port_ = 0;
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
    auto listed = std::make_shared<std::vector<SZKDBPathFile>>(1);

    EXPECT_EQ(net_.FindByPathDir(L"/proj_a", listed).get(), L"error resource path: /proj_a/../../etc/passwd");
    EXPECT_EQ(listed->size(), 1u);
}

TEST_F(TransferTest, ACutOffDownloadLeavesTheLocalFileAsItWas)
{
    CutOffStorage storage;
    SZKDBPathFile entry;
    entry.downloadUrl = storage.Url();
    entry.downloadPath = L"/obj";
    dir_.write("kept.bin", "old");

    const std::wstring text =
        net_.DownloadPathFileAry({entry, entry}, {dir_.wide("kept.bin"), dir_.wide("new/fresh.bin")}, false).get();

    EXPECT_EQ(text.rfind(L": ", 0), 0u) << Narrow(text);
    EXPECT_NE(text.find(L"\r\n: "), std::wstring::npos);
    EXPECT_EQ(dir_.read("kept.bin"), "old");
    EXPECT_FALSE(dir_.exists("new/fresh.bin"));
    EXPECT_TRUE(FilesEndingWith(dir_.path(), ".part").empty());
}

}  // namespace
}  // namespace ZKSmartDB::testing
