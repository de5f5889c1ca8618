// The tabs' local server with sockets of the test as tabs: naming by
// "processName", frames split or joined in any way, a refused frame closing
// only its own connection, and frames to one tab or to all.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QFileInfo>
#include <QSignalSpy>

#include <memory>

#include "conversion/protocol/ConverterFrame.h"
#include "plugins/home/CIPC.h"
#include "testing/qt/QtTestApp.h"

namespace {

using HalvoEditor::CIPC;

QByteArray Json(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

QByteArray Frame(const QJsonObject& object) { return CIPC::PackFrame(Json(object)); }

// A tab's end of the channel.
struct Tab {
    explicit Tab(const CIPC& server) {
        socket.connectToServer(server.ServerName());
        EXPECT_TRUE(socket.waitForConnected(30000));
    }
    void Send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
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
    // A tab connected and named, once the server passes its frames on under
    // that name; what the server passed on so far is forgotten.
    std::unique_ptr<Tab> NamedTab(const QString& name) {
        auto tab = std::make_unique<Tab>(server);
        tab->Send(Frame({{"processName", name}}) + Frame({{"ready", true}}));
        EXPECT_TRUE(waitUntil([&] { return !received.isEmpty() && received.last()[0].toString() == name; }));
        received.clear();
        return tab;
    }

    CIPC server;
    QSignalSpy received{&server, &CIPC::readyRead};
    QSignalSpy gone{&server, &CIPC::disconnected};
};

TEST_F(TabServer, ListensUnderABracedLowerCaseUuidForTheUserOnly) {
    EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                    .match(server.ServerName())
                    .hasMatch());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(server.FullServerName()).permissions() & others);
}

TEST_F(TabServer, FramesJoinedInOneWriteOrSplitInPiecesAreHandledInOrder) {
    Tab tab(server);
    // Before the name a frame is dropped; the one after it goes out under the new name.
    tab.Send(Frame({{"winid", "1"}}) + Frame({{"processName", "tab-a"}}) + Frame({{"winid", "42"}}));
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
    ASSERT_TRUE(waitUntil([&] { return bad->socket.state() == QLocalSocket::UnconnectedState; }));
    ASSERT_TRUE(waitUntil([&] { return gone.size() == 1; }));
    EXPECT_EQ(gone[0][0].toString(), "bad");

    Tab zero(server);
    zero.Send(QByteArray(4, '\0') + Frame({{"processName", "zero"}}));
    ASSERT_TRUE(waitUntil([&] { return zero.socket.state() == QLocalSocket::UnconnectedState; }));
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
    second->Send(Frame({{"processName", "proj-3"}}));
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

TEST(TabServerShutdown, EndsTheConnectionOfEveryTab) {
    qtTestApp();
    auto server = std::make_unique<CIPC>();
    QSignalSpy received(server.get(), &CIPC::readyRead);
    Tab named(*server);
    Tab unnamed(*server);
    named.Send(Frame({{"processName", "proj-1"}}) + Frame({{"ready", true}}));
    unnamed.Send(Frame({{"ready", true}}));
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    server.reset();
    EXPECT_TRUE(waitUntil([&] {
        return named.socket.state() == QLocalSocket::UnconnectedState &&
               unnamed.socket.state() == QLocalSocket::UnconnectedState;
    }));
}

}  // namespace
