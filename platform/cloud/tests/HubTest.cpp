#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <memory>

#include "platform/cloud/tests/CloudTestSupport.h"
#include "platform/os/LoopbackPort.h"
#include "testing/qt/QtTestApp.h"

using namespace LocalCloud::testing;

namespace {

// A hub socket as the editor's network manager opens one: no origin,
// protocol 13, every text message kept.
class HubSocket
{
public:
    explicit HubSocket(const std::string& url)
    {
        qtTestApp();
        QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                         [this](const QString& message) { messages_ << message; });
        QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed_ = true; });
        socket_.open(QUrl(QString::fromStdString(url)));
    }
    bool WaitOpen()
    {
        return waitUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState || closed_; }, 10000) &&
               socket_.state() == QAbstractSocket::ConnectedState;
    }
    bool WaitMessages(int count)
    {
        return waitUntil([&] { return messages_.size() >= count; }, 10000);
    }
    bool WaitClosed() { return waitUntil([this] { return closed_; }, 10000); }
    QJsonObject Message(int i) const { return QJsonDocument::fromJson(messages_.at(i).toUtf8()).object(); }
    int Count() const { return messages_.size(); }
    QWebSocket& Socket() { return socket_; }

private:
    QWebSocket socket_{QString(), QWebSocketProtocol::VersionLatest};
    QStringList messages_;
    bool closed_ = false;
};

class Hub : public CloudTest
{
protected:
    // The address a client forms: hubSocketAddr + "/" + path.
    std::string socketUrl(const std::string& channel, const std::string& token = demoToken)
    {
        return server_.HubUrl() + "/socket/" + channel + (token.empty() ? "" : "?access_token=" + token);
    }
    // A hub call with the header credential the network manager sends.
    HttpResult hub(const std::string& method, const std::string& path, const std::string& body = {},
                   const std::string& token = demoToken)
    {
        return server_.Send(method, "/hub/" + path, body,
                            (token.empty() ? "" : "access_token: " + token + "\r\n") +
                                "Content-Type: application/json\r\n");
    }
};

TEST_F(Hub, SocketsReceiveWhatIsPublishedToTheirChannel)
{
    ASSERT_EQ(server_.HubUrl().rfind("ws://127.0.0.1:", 0), 0u) << server_.HubUrl();
    HubSocket first(socketUrl("alarms"));
    HubSocket second(socketUrl("alarms"));
    HubSocket elsewhere(socketUrl("meters"));
    ASSERT_TRUE(first.WaitOpen());
    ASSERT_TRUE(second.WaitOpen());
    ASSERT_TRUE(elsewhere.WaitOpen());
    ASSERT_TRUE(first.WaitMessages(1));
    EXPECT_EQ(first.Message(0)["type"].toString(), "welcome");
    EXPECT_EQ(first.Message(0)["channel"].toString(), "alarms");
    ASSERT_TRUE(second.WaitMessages(1));

    const auto published = hub("POST", "publish/alarms", R"({"device":"pump 4","level":3})");
    ASSERT_EQ(published.status, 200);
    EXPECT_EQ(JsonOf(published).at("data").at("delivered").as_integer(), 2);
    ASSERT_TRUE(first.WaitMessages(2));
    ASSERT_TRUE(second.WaitMessages(2));
    EXPECT_EQ(first.Message(1)["device"].toString(), "pump 4");
    EXPECT_EQ(first.Message(1)["level"].toInt(), 3);
    // Messages from the client are ignored.
    first.Socket().sendTextMessage("{\"ignored\":true}");
    const auto admin = server_.Admin("POST", "/_admin/publish/alarms", R"({"seq":2})");
    EXPECT_EQ(JsonOf(admin).at("data").at("delivered").as_integer(), 2);
    ASSERT_TRUE(first.WaitMessages(3));
    EXPECT_EQ(first.Message(2)["seq"].toInt(), 2);
    EXPECT_EQ(JsonOf(hub("POST", "publish/nobody", R"({"x":1})")).at("data").at("delivered").as_integer(), 0);
    EXPECT_EQ(codeOf(JsonOf(hub("POST", "publish/alarms", "[1,2]"))), 400);
    ASSERT_TRUE(elsewhere.WaitMessages(1));
    EXPECT_EQ(elsewhere.Count(), 1);

    // Stopping the service closes every socket normally.
    EXPECT_EQ(server_.Stop(), 0);
    ASSERT_TRUE(first.WaitClosed());
    EXPECT_EQ(first.Socket().closeCode(), QWebSocketProtocol::CloseCodeNormal);
    ASSERT_TRUE(elsewhere.WaitClosed());
    EXPECT_EQ(elsewhere.Socket().closeCode(), QWebSocketProtocol::CloseCodeNormal);
}

TEST_F(Hub, HandshakesWithoutAValidCredentialAreRefused)
{
    struct Case
    {
        std::string url;
        const char* status;
    };
    const Case cases[] = {
        {socketUrl("alarms", ""), "401"},
        {socketUrl("alarms", "wrong-token-value"), "401"},
        {socketUrl("alarms", otherToken).substr(0, socketUrl("alarms", otherToken).size() - 1), "401"},
        {server_.HubUrl() + "/elsewhere?access_token=" + demoToken, "404"},
    };
    for (const auto& c : cases) {
        HubSocket socket(c.url);
        EXPECT_FALSE(socket.WaitOpen()) << c.url;
        EXPECT_NE(socket.Socket().errorString().toStdString().find(c.status), std::string::npos)
            << c.url << " " << socket.Socket().errorString().toStdString();
    }
    HubSocket bySession(server_.HubUrl() + "/socket/alarms?access_token=&access_token=" + demoToken);
    EXPECT_TRUE(bySession.WaitOpen());
    // Handshakes are logged as requests are, without their token.
    const auto log = server_.LogText();
    EXPECT_NE(log.find("GET /hub/socket/{channel} 401"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /hub/socket/{channel} 101"), std::string::npos) << log;
    EXPECT_EQ(log.find(demoToken), std::string::npos);
}

TEST_F(Hub, HubRoutesEchoWithACredential)
{
    const auto got = hub("GET", "devices/7?state=on&access_token=x");
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(JsonOf(got).at("data").serialize(), R"({"path":"/devices/7","query":"state=on&access_token=***"})");
    const auto posted = hub("POST", "devices/7", R"({"state":"off"})");
    EXPECT_EQ(JsonOf(posted).at("data").serialize(), R"({"state":"off"})");
    EXPECT_EQ(server_.Send("GET", "/s/" + std::string(demoSession) + "/hub/devices").status, 200);
    for (const std::string token : {"", "wrong-token-value"}) {
        EXPECT_EQ(hub("GET", "devices/7", {}, token).status, 401) << token;
        EXPECT_EQ(hub("POST", "publish/alarms", R"({"x":1})", token).status, 401) << token;
    }
}

TEST(HubPort, IsTheOneGivenOrAFreeOne)
{
    const int port = zkos::FreeLoopbackPort();
    ASSERT_NE(port, 0);
    ServerProcess given(TestSeed(), {"--hub-port", std::to_string(port)});
    ASSERT_TRUE(given.Started()) << given.Error();
    EXPECT_EQ(given.HubUrl(), "ws://127.0.0.1:" + std::to_string(port) + "/hub");
    HubSocket socket(given.HubUrl() + "/socket/alarms?access_token=" + demoToken);
    EXPECT_TRUE(socket.WaitOpen());
    // The port is taken now: a second service cannot have it.
    EXPECT_EQ(RunServerProgram({"--data", given.DataFolder() + "-second", "--port", "0", "--hub-port",
                                std::to_string(port)}),
              4);
}

} // namespace
