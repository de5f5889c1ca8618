// The tabs' local server with sockets of the test as tabs: naming by
// "processName" with the key of a tab the home started, frames split or
// joined in any way, a refused frame closing only its own connection, frames
// to one tab or to all, and what hostile clients and other users get.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtEndian>

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "conversion/protocol/ConverterFrame.h"
#include "plugins/home/CIPC.h"
#include "testing/OtherUser.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CIPC;

QByteArray Json(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

QByteArray Frame(const QJsonObject& object) { return CIPC::PackFrame(Json(object)); }

QByteArray Naming(const QString& name, const QString& key) { return Frame({{"processName", name}, {"tabKey", key}}); }

const qint64 kThisProcess = QCoreApplication::applicationPid();

// A tab's end of the channel.
struct Tab {
    explicit Tab(const CIPC& server) {
        socket.connectToServer(server.FullServerName());
        // The server accepts from this thread's event loop: a full queue is waited out with it running.
        EXPECT_TRUE(waitUntil([&] { return socket.state() != QLocalSocket::ConnectingState; }, 30000) &&
                    socket.state() == QLocalSocket::ConnectedState);
    }
    void Send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    bool Refused() {
        return waitUntil([&] { return socket.state() == QLocalSocket::UnconnectedState; });
    }
    // The next messages from the home, once count of them arrived.
    QList<QJsonObject> Receive(int count) {
        QList<QByteArray> payloads;
        waitUntil([&] {
            reader.append(socket.readAll(), payloads);
            return payloads.size() >= count;
        });
        QList<QJsonObject> messages;
        for (const QByteArray& payload : payloads) messages.append(QJsonDocument::fromJson(payload).object());
        return messages;
    }
    QLocalSocket socket;
    ConvertProtocol::FrameReader reader;
};

class TabServer : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    // A tab started, connected and named, once the server passes its frames on
    // under that name; what the server passed on so far is forgotten.
    std::unique_ptr<Tab> NamedTab(const QString& name) {
        server.ExpectTab(name, "key-" + name, kThisProcess);
        auto tab = std::make_unique<Tab>(server);
        tab->Send(Naming(name, "key-" + name) + Frame({{"ready", true}}));
        EXPECT_TRUE(waitUntil([&] { return !received.isEmpty() && received.last()[0].toString() == name; }));
        received.clear();
        return tab;
    }

    QtMessageCapture log;
    CIPC server;
    QSignalSpy received{&server, &CIPC::readyRead};
    QSignalSpy gone{&server, &CIPC::disconnected};
};

TEST_F(TabServer, ListensUnderABracedLowerCaseUuidInAFolderOfTheUsersOwn) {
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                    .match(server.ServerName())
                    .hasMatch());
    const QFileInfo socket(server.FullServerName());
    EXPECT_EQ(socket.fileName(), server.ServerName());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(socket.permissions() & others);
    EXPECT_FALSE(QFileInfo(socket.absolutePath()).permissions() & others);
    EXPECT_EQ(QFileInfo(socket.absolutePath()).ownerId(), uint(::geteuid()));
}

TEST_F(TabServer, AnotherUserCannotConnect) {
    const std::string problem = otherUserProblem();
    ASSERT_TRUE(problem.empty()) << problem;
    EXPECT_EQ(otherUserConnects(server.FullServerName().toStdString()), EACCES);
}

TEST_F(TabServer, FramesJoinedInOneWriteOrSplitInPiecesAreHandledInOrder) {
    server.ExpectTab("tab-a", "k", kThisProcess);
    Tab tab(server);
    // Before the name a frame is dropped; the one after it goes out under the new name.
    tab.Send(Frame({{"winid", "1"}}) + Naming("tab-a", "k") + Frame({{"winid", "42"}}));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toString(), "tab-a");
    EXPECT_EQ(QJsonDocument::fromJson(received[0][1].toByteArray()).object(), QJsonObject({{"winid", "42"}}));

    const QByteArray split = Frame({{"dialogShow", true}}) + Frame({{"convertstate", false}});
    for (char byte : split) {
        tab.Send(QByteArray(1, byte));
        waitUntil([&] { return tab.socket.bytesToWrite() == 0; }, 1000);
    }
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(QJsonDocument::fromJson(received[1][1].toByteArray()).object(), QJsonObject({{"dialogShow", true}}));
    EXPECT_EQ(QJsonDocument::fromJson(received[2][1].toByteArray()).object(), QJsonObject({{"convertstate", false}}));

    // A named connection's frames go on unparsed, also one that is not JSON.
    tab.Send(CIPC::PackFrame("not json"));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received[3][1].toByteArray(), "not json");
}

TEST_F(TabServer, RefusedFrameClosesOnlyItsConnection) {
    auto good = NamedTab("good");
    auto bad = NamedTab("bad");
    bad->Send(QByteArray::fromHex("7fffffff") + "{}");
    ASSERT_TRUE(bad->Refused());
    ASSERT_TRUE(waitUntil([&] { return gone.size() == 1; }));
    EXPECT_EQ(gone[0][0].toString(), "bad");

    server.ExpectTab("zero", "k", kThisProcess);
    Tab zero(server);
    zero.Send(QByteArray(4, '\0') + Naming("zero", "k"));
    ASSERT_TRUE(zero.Refused());
    EXPECT_EQ(gone.size(), 1) << "a connection that never named itself leaves silently";

    server.SendToAll(Json({{"operator", "show"}}));
    EXPECT_EQ(good->Receive(1).value(0).value("operator"), "show");
    good->Send(Frame({{"quitResponse", "good"}}));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toString(), "good");
}

TEST_F(TabServer, SendsToTheNamedTabOnlyAndKeepsTheFirstNameOfAConnection) {
    auto first = NamedTab("proj-1");
    auto second = NamedTab("proj-2");
    server.ExpectTab("proj-3", "k", kThisProcess);
    second->Send(Naming("proj-3", "k"));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toString(), "proj-2");

    server.SendTo("proj-3", Json({{"operator", "hide"}}));
    server.SendTo("main", Json({{"operator", "hide"}}));
    server.SendTo("proj-2", Json({{"operator", "resize"}, {"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}));
    const QList<QJsonObject> toSecond = second->Receive(1);
    ASSERT_EQ(toSecond.size(), 1);
    EXPECT_EQ(toSecond[0].value("operator"), "resize");
    EXPECT_EQ(toSecond[0].value("h").toInt(), 4);

    first->socket.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return gone.size() == 1; }));
    EXPECT_EQ(gone[0][0].toString(), "proj-1");
    server.SendToAll(Json({{"operator", "quit"}}));
    EXPECT_EQ(second->Receive(1).value(0).value("operator"), "quit");
}

// Whoever connects first cannot take a tab's name: only the process the home
// started, with its key, once; the real tab then still gets in.
TEST_F(TabServer, ANameGoesOnlyToTheStartedProcessWithItsKeyAndOnlyOnce) {
    const struct {
        const char* what;
        const char* name;
        const char* key;
        qint64 pid;
        const char* refusal;
    } cases[] = {
        {"no key", "proj-1", "", kThisProcess, "its key is wrong"},
        {"a wrong key", "proj-1", "key-proj-2", kThisProcess, "its key is wrong"},
        {"another process", "proj-2", "key-proj-2", kThisProcess + 1,
         "it comes from process"},
        {"a tab never started", "proj-9", "key-proj-9", kThisProcess, "no such tab was started"},
    };
    server.ExpectTab("proj-1", "key-proj-1", kThisProcess);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (QString(c.name) == "proj-2") server.ExpectTab("proj-2", "key-proj-2", c.pid);
        const QString refusal = QString("a connection naming tab %1 is refused: %2").arg(c.name, c.refusal);
        const int before = log.count(refusal);
        Tab claimant(server);
        claimant.Send(Naming(c.name, c.key) + Frame({{"quitResponse", c.name}}));
        EXPECT_TRUE(claimant.Refused());
        EXPECT_EQ(log.count(refusal), before + 1);
    }
    EXPECT_TRUE(received.isEmpty());

    Tab real(server);
    real.Send(Naming("proj-1", "key-proj-1") + Frame({{"ready", true}}));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received[0][0].toString(), "proj-1");
    Tab again(server);
    again.Send(Naming("proj-1", "key-proj-1"));
    EXPECT_TRUE(again.Refused());
    EXPECT_EQ(log.count("a connection naming tab proj-1 is refused: the tab is connected already"), 1);
    real.socket.disconnectFromServer();
    ASSERT_TRUE(waitUntil([&] { return gone.size() == 1; }));
    Tab late(server);
    late.Send(Naming("proj-1", "key-proj-1"));
    EXPECT_TRUE(late.Refused()) << "the key served once";
}

// Unfinished large frames and idle connections cost the home little: each
// frame is bounded, and unnamed connections are few and short-lived.
TEST_F(TabServer, BoundsFramesUnnamedConnectionsAndTheirSilence) {
    std::vector<std::unique_ptr<Tab>> large;
    for (int i = 0; i < 20; ++i) {
        large.push_back(std::make_unique<Tab>(server));
        QByteArray header(4, '\0');
        qToBigEndian<qint32>(16 * 1024 * 1024, header.data());
        large.back()->Send(header + QByteArray(1024, '{'));
    }
    for (auto& tab : large) EXPECT_TRUE(tab->Refused());
    EXPECT_EQ(log.count("is outside 1..65536"), 20);

    std::vector<std::unique_ptr<Tab>> idle;
    for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<Tab>(server));
    EXPECT_TRUE(waitUntil([&] {
        int open = 0;
        for (auto& tab : idle) open += tab->socket.state() == QLocalSocket::ConnectedState;
        return open == CIPC::kMaxUnnamedConnections;
    }));
    // The newest stay; a real tab among them gets in.
    for (size_t i = idle.size() - CIPC::kMaxUnnamedConnections; i < idle.size(); ++i)
        EXPECT_EQ(idle[i]->socket.state(), QLocalSocket::ConnectedState) << i;
    auto tab = NamedTab("proj-1");
    // Connections that name nothing end once their time is up, the named one stays.
    EXPECT_TRUE(waitUntil(
        [&] {
            for (auto& each : idle)
                if (each->socket.state() != QLocalSocket::UnconnectedState) return false;
            return true;
        },
        CIPC::kNameWithinMs + 30000))
        << "the unnamed connections end " << CIPC::kNameWithinMs << " ms after they came";
    EXPECT_EQ(tab->socket.state(), QLocalSocket::ConnectedState);
}

TEST(TabServerShutdown, EndsTheConnectionOfEveryTab) {
    qtTestApp();
    auto server = std::make_unique<CIPC>();
    QSignalSpy received(server.get(), &CIPC::readyRead);
    server->ExpectTab("proj-1", "k", kThisProcess);
    Tab named(*server);
    Tab unnamed(*server);
    named.Send(Naming("proj-1", "k") + Frame({{"ready", true}}));
    unnamed.Send(Frame({{"ready", true}}));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    server.reset();
    EXPECT_TRUE(waitUntil([&] {
        return named.socket.state() == QLocalSocket::UnconnectedState &&
               unnamed.socket.state() == QLocalSocket::UnconnectedState;
    }));
}

}  // namespace
