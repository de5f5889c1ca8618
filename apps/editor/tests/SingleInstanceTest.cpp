// One editor per user: the lock and the socket lie in the user's own runtime
// folder (a folder another user made in its place is never used), and the
// socket a second start speaks on holds off floods, silence and long lines.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/editor/SingleInstance.h"
#include "testing/ExternalProgram.h"
#include "testing/OtherUser.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempDir.h"
#include "testing/qt/QtTestApp.h"

namespace fs = std::filesystem;

namespace {

// A client of the local socket at the path, as any process of the user may be.
class RawClient {
public:
    explicit RawClient(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()) + 1);
        // The server takes connections from the event loop; a full queue is waited out.
        bool connected = false;
        waitUntil(
            [&] {
                connected = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                            errno == EISCONN;
                return connected || errno != EAGAIN;
            },
            20000);
        connected_ = connected;
    }
    ~RawClient() { ::close(fd_); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return connected_; }
    void send(const std::string& bytes) { [[maybe_unused]] const auto sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // True once the server has closed the connection.
    bool closed() const {
        char byte;
        const auto got = ::recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int fd_;
    bool connected_ = false;
};

int closedCount(const std::vector<std::unique_ptr<RawClient>>& clients) {
    int count = 0;
    for (const auto& client : clients) count += client->closed();
    return count;
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        ::chmod(runtime.path().c_str(), 0700);
    }
    TempDir runtime{"editor_runtime"};
    ScopedEnvironment xdg{"XDG_RUNTIME_DIR", runtime.path().string()};
    const QString id = QStringLiteral("HalvoEditorTest-") + QString::number(::getpid());
};

TEST_F(SingleInstance, TheLockAndTheSocketLieInTheUsersOwnFolderAndASecondStartIsTold) {
    HalvoEditor::CSingleInstance first(id);
    EXPECT_FALSE(first.isRunning());
    const fs::path folder = runtime.path();
    EXPECT_EQ(first.socketPath().toStdString(), (folder / (id.toStdString() + ".socket")).string());
    EXPECT_TRUE(fs::exists(folder / (id.toStdString() + ".lock")));
    EXPECT_EQ(fs::status(first.socketPath().toStdString()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    QSignalSpy told(&first, &HalvoEditor::CSingleInstance::anotherStart);
    {
        HalvoEditor::CSingleInstance second(id);
        EXPECT_TRUE(second.isRunning());
    }
    EXPECT_TRUE(waitUntil([&] { return told.size() == 1; }, 20000));
    if (otherUserProblem().empty()) EXPECT_EQ(otherUserConnects(first.socketPath().toStdString()), EACCES);
}

// A start whose runtime folder another user made first uses none of it: it
// runs alone (no lock, no socket) rather than in a folder that user controls.
TEST_F(SingleInstance, AFolderAnotherUserMadeIsNeverUsed) {
    const std::string problem = otherUserProblem();
    if (!problem.empty()) GTEST_SKIP() << problem;
    TempDir shared{"editor_shared"};
    ::chmod(shared.path().c_str(), 01777);
    ScopedEnvironment noXdg("XDG_RUNTIME_DIR", std::nullopt);
    ScopedEnvironment tmp("TMPDIR", (shared.path() / "tmp").string());
    ScopedEnvironment cache("XDG_CACHE_HOME", (shared.path() / "cache").string());
    const fs::path takenTmp = shared.path() / "tmp" / ("kelvarn-" + std::to_string(::geteuid()));
    const fs::path takenCache = shared.path() / "cache" / "kelvarn" / "run";
    const fs::path log = shared.path() / "mkdir.log";
    ASSERT_EQ(runProgram(asOtherUser({"mkdir", "-m", "1777", "-p", (shared.path() / "tmp").string(),
                                      (shared.path() / "cache").string()}),
                         log),
              0)
        << fileText(log);
    ASSERT_EQ(runProgram(asOtherUser({"mkdir", "-m", "700", "-p", takenTmp.string(), takenCache.string()}), log), 0)
        << fileText(log);

    HalvoEditor::CSingleInstance first(id);
    HalvoEditor::CSingleInstance second(id);
    EXPECT_FALSE(first.isRunning());
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(first.socketPath().isEmpty());
    EXPECT_TRUE(fs::is_empty(takenTmp));
    EXPECT_TRUE(fs::is_empty(takenCache));
}

TEST_F(SingleInstance, TheSocketBoundsItsConnectionsTheirSilenceAndTheirLines) {
    HalvoEditor::CSingleInstance first(id);
    QSignalSpy told(&first, &HalvoEditor::CSingleInstance::anotherStart);
    // A flood of idle connections: the running instance keeps a few, and only for a while.
    constexpr int flood = 300;
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < flood; ++i) {
        idle.push_back(std::make_unique<RawClient>(first.socketPath()));
        ASSERT_TRUE(idle.back()->connected()) << i;
    }
    EXPECT_TRUE(waitUntil([&] { return closedCount(idle) >= flood - HalvoEditor::CSingleInstance::kMaxConnections; },
                          20000))
        << closedCount(idle);
    EXPECT_TRUE(waitUntil([&] { return closedCount(idle) == flood; }, HalvoEditor::CSingleInstance::kSilentMs + 20000))
        << closedCount(idle);

    // A line longer than a start says ends its connection without a word.
    RawClient talker(first.socketPath());
    ASSERT_TRUE(talker.connected());
    talker.send(std::string(4096, 'x'));
    EXPECT_TRUE(waitUntil([&] { return talker.closed(); }, 20000));
    runEventsFor(200);
    EXPECT_TRUE(told.isEmpty());

    // After all that a second start is still heard.
    HalvoEditor::CSingleInstance second(id);
    EXPECT_TRUE(second.isRunning());
    EXPECT_TRUE(waitUntil([&] { return told.size() == 1; }, 20000));
}

}  // namespace
