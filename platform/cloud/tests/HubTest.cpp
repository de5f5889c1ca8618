/*
 * Tests the publish/subscribe hub from outside, with real WebSocket clients and plain HTTP calls
 * against a running server. A test opens sockets on a channel, waits until they are welcomed,
 * publishes over HTTP, and compares the delivered count in the reply with the messages that
 * arrive. The first message a socket gets is the welcome, so the first publication has index 1. Qt
 * clients receive nothing unless a wait is running, whereas the raw client reads only when told
 * to, which lets it play a stuck peer. Limits are changed through the admin route before the
 * sockets they concern are opened.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebSocket>

#include <memory>

#include "platform/cloud/tests/CloudTestSupport.h"
#include "platform/cloud/tests/LoginTestSupport.h"
#include "platform/os/LoopbackPort.h"
#include "testing/qt/QtTestApp.h"

using namespace LocalCloud::testing;

namespace {

// A hub socket as the editor's network manager opens one: no origin,
// protocol 13, every text message kept.
class HubSocket
{
public:
    // The handlers capture this, so the object has to stay where it was built; the QWebSocket
    // member already rules out copying. They are connected before open() so that neither the
    // welcome nor an early disconnect can be missed.
    explicit HubSocket(const std::string& url)
    {
        qtTestApp();
        QObject::connect(&socket_, &QWebSocket::textMessageReceived,
                         [this](const QString& message) { messages_ << message; });
        QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed_ = true; });
        socket_.open(QUrl(QString::fromStdString(url)));
    }
    // Open and welcomed: publications reach it from the welcome on.
    bool WaitOpen()
    {
        // A disconnect ends the wait as well, so a refused handshake need not run into the
        // timeout. The state is checked again afterwards because the wait also succeeds on
        // closed_, and a closed socket must give false.
        return waitUntil([this] {
                   return (socket_.state() == QAbstractSocket::ConnectedState && !messages_.isEmpty()) || closed_;
               }) &&
               socket_.state() == QAbstractSocket::ConnectedState;
    }
    bool WaitMessages(int count)
    {
        // The count includes the welcome: to see n publications, wait for n + 1. More messages
        // than asked for also satisfy the wait, so a test that needs an exact number checks
        // Count() too.
        return waitUntil([&] { return messages_.size() >= count; });
    }
    bool WaitClosed() { return waitUntil([this] { return closed_; }); }
    // Wait for i + 1 messages first, since at() requires an existing index. Text that is no JSON
    // object gives an empty object, whose fields read as empty strings and zeros.
    QJsonObject Message(int i) const { return QJsonDocument::fromJson(messages_.at(i).toUtf8()).object(); }
    int Count() const { return messages_.size(); }
    QWebSocket& Socket() { return socket_; }

private:
    QWebSocket socket_{QString(), QWebSocketProtocol::VersionLatest};
    QStringList messages_;
    bool closed_ = false;
};

// Fixture that speaks to the hub in both ways, by socket URL and by HTTP. The helpers default to
// demoToken; tests pass otherToken to act as a second enterprise, or an empty token to send no
// credential.
class Hub : public CloudTest
{
protected:
    // The address a client forms: hubSocketAddr + "/" + path.
    std::string socketUrl(const std::string& channel, const std::string& token = demoToken)
    {
        // An empty token leaves out the whole parameter instead of sending it blank. The token
        // goes in unescaped, so it must consist of characters that a query may carry.
        return server_.HubUrl() + "/socket/" + channel + (token.empty() ? "" : "?access_token=" + token);
    }
    // A hub call with the header credential the network manager sends.
    HttpResult hub(const std::string& method, const std::string& path, const std::string& body = {},
                   const std::string& token = demoToken)
    {
        // Both parts are complete header lines ending in CRLF, so dropping the first for an empty
        // token leaves a well-formed request.
        return server_.Send(method, "/hub/" + path, body,
                            (token.empty() ? "" : "access_token: " + token + "\r\n") +
                                "Content-Type: application/json\r\n");
    }
    // How many sockets a publication reached (-1 when refused).
    int publish(const std::string& channel, const std::string& object, const std::string& token = demoToken)
    {
        // Zero and -1 mean different things: 0 is an accepted publication with nobody listening,
        // which still claims the channel, while -1 is any envelope code other than 200.
        const auto reply = JsonOf(hub("POST", "publish/" + channel, object, token));
        return codeOf(reply) == 200 ? reply.at("data").at("delivered").as_integer() : -1;
    }
    int configure(const std::string& settings)
    {
        return codeOf(JsonOf(server_.Admin("POST", "/_admin/config", settings)));
    }
    int hubPort() const
    {
        const auto url = server_.HubUrl();
        return std::stoi(url.substr(url.rfind(':') + 1));
    }
};

// A hostile client: it completes the handshake and then reads nothing, so
// it answers no ping either.
class SilentSocket
{
public:
    // The handshake is written by hand so that no WebSocket library sits behind the connection to
    // answer pings or drain data. The target must include its query, since the token travels
    // there.
    SilentSocket(int port, const std::string& target) : connection_(port)
    {
        connection_.Send("GET " + target +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // Reads just the handshake's reply. From here on nothing is taken from the connection
        // until Dropped() is called, so what the server sends piles up.
        const auto replies = connection_.Replies(1);
        upgraded_ = !replies.empty() && replies[0].status == 101;
    }
    bool Upgraded() const { return upgraded_; }
    // Whether the service drops the connection (reading what is left).
    bool Dropped() { return connection_.EndsWithin(std::chrono::seconds(30)); }

private:
    RawConnection connection_;
    bool upgraded_ = false;
};

TEST_F(Hub, SocketsReceiveWhatIsPublishedToTheirChannel)
{
    ASSERT_EQ(server_.HubUrl().rfind("ws://127.0.0.1:", 0), 0u) << server_.HubUrl();
    HubSocket first(socketUrl("alarms"));
    HubSocket second(socketUrl("alarms"));
    HubSocket elsewhere(socketUrl("meters"));
    // The three sockets must be welcomed before anything is published, otherwise the delivered
    // counts below would depend on timing.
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
    // If the client's text had been passed on, it would take index 2 and the seq check below would
    // fail.
    const auto admin = server_.Admin("POST", "/_admin/publish/alarms", R"({"seq":2})");
    EXPECT_EQ(JsonOf(admin).at("data").at("delivered").as_integer(), 2);
    ASSERT_TRUE(first.WaitMessages(3));
    EXPECT_EQ(first.Message(2)["seq"].toInt(), 2);
    // A channel without listeners is no error and reports 0. The array on the next line is refused
    // because a publication has to be a JSON object.
    EXPECT_EQ(JsonOf(hub("POST", "publish/nobody", R"({"x":1})")).at("data").at("delivered").as_integer(), 0);
    EXPECT_EQ(codeOf(JsonOf(hub("POST", "publish/alarms", "[1,2]"))), 400);
    ASSERT_TRUE(elsewhere.WaitMessages(1));
    // One message is the welcome alone, so nothing from the alarms channel leaked into meters.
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
    // In order: no token, an unknown token, a real token short of its last character, and a good
    // token on a path that is no socket route. The third shows that a matching prefix is not
    // enough.
    const Case cases[] = {
        {socketUrl("alarms", ""), "401"},
        {socketUrl("alarms", "wrong-token-value"), "401"},
        {socketUrl("alarms", otherToken).substr(0, socketUrl("alarms", otherToken).size() - 1), "401"},
        {server_.HubUrl() + "/elsewhere?access_token=" + demoToken, "404"},
    };
    for (const auto& c : cases) {
        HubSocket socket(c.url);
        EXPECT_FALSE(socket.WaitOpen()) << c.url;
        // The test finds the HTTP status of a refused handshake in the socket's error text, hence
        // the search for the number.
        EXPECT_NE(socket.Socket().errorString().toStdString().find(c.status), std::string::npos)
            << c.url << " " << socket.Socket().errorString().toStdString();
    }
    // The empty access_token comes first and must not hide the filled one after it.
    HubSocket bySession(server_.HubUrl() + "/socket/alarms?access_token=&access_token=" + demoToken);
    EXPECT_TRUE(bySession.WaitOpen());
    // Handshakes are logged as requests are, without their token.
    const auto log = server_.LogText();
    // The log names the route pattern, with a placeholder where the channel stood, so these lines
    // match whatever channel was asked for.
    EXPECT_NE(log.find("GET /hub/socket/{channel} 401"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /hub/socket/{channel} 101"), std::string::npos) << log;
    EXPECT_EQ(log.find(demoToken), std::string::npos);
}

TEST_F(Hub, HubRoutesEchoWithACredential)
{
    const auto got = hub("GET", "devices/7?state=on&access_token=x");
    ASSERT_EQ(got.status, 200);
    // The path comes back without its /hub prefix, and the query's access_token value is masked
    // even though the credential used here was the header.
    EXPECT_EQ(JsonOf(got).at("data").serialize(), R"({"path":"/devices/7","query":"state=on&access_token=***"})");
    const auto posted = hub("POST", "devices/7", R"({"state":"off"})");
    EXPECT_EQ(JsonOf(posted).at("data").serialize(), R"({"state":"off"})");
    // No header is sent here; the session key in the path is the only credential.
    EXPECT_EQ(server_.Send("GET", "/s/" + std::string(demoSession) + "/hub/devices").status, 200);
    for (const std::string token : {"", "wrong-token-value"}) {
        EXPECT_EQ(hub("GET", "devices/7", {}, token).status, 401) << token;
        EXPECT_EQ(hub("POST", "publish/alarms", R"({"x":1})", token).status, 401) << token;
    }
}

// Both ways of first use are covered: alarms is claimed by opening a socket, meters by publishing
// to it with nobody connected.
TEST_F(Hub, AChannelBelongsToTheEnterpriseThatUsedItFirst)
{
    HubSocket ours(socketUrl("alarms"));
    ASSERT_TRUE(ours.WaitOpen());
    HubSocket intruder(socketUrl("alarms", otherToken));
    EXPECT_FALSE(intruder.WaitOpen());
    EXPECT_NE(intruder.Socket().errorString().toStdString().find("403"), std::string::npos)
        << intruder.Socket().errorString().toStdString();
    const auto forged = hub("POST", "publish/alarms", R"({"forged":true})", otherToken);
    EXPECT_EQ(forged.status, 403);
    EXPECT_EQ(codeOf(JsonOf(forged)), 403);
    EXPECT_EQ(publish("alarms", R"({"seq":1})"), 1);
    // The second message being seq 1 shows that the forged publication was not delivered late or
    // queued.
    ASSERT_TRUE(ours.WaitMessages(2));
    EXPECT_EQ(ours.Message(1)["seq"].toInt(), 1);

    // A channel the other enterprise published to first is theirs.
    EXPECT_EQ(publish("meters", R"({"m":1})", otherToken), 0);
    HubSocket late(socketUrl("meters"));
    EXPECT_FALSE(late.WaitOpen());
    EXPECT_EQ(publish("meters", R"({"m":2})"), -1);
    HubSocket theirs(socketUrl("meters", otherToken));
    ASSERT_TRUE(theirs.WaitOpen());
    EXPECT_EQ(publish("meters", R"({"m":3})", otherToken), 1);
    // The service's own publications go anywhere.
    EXPECT_EQ(JsonOf(server_.Admin("POST", "/_admin/publish/meters", R"({"m":4})")).at("data").at("delivered").as_integer(),
              1);
    // Three messages are the welcome, m 3 and m 4. The first publication came before this socket
    // existed and m 2 was refused, so index 1 holds 3.
    ASSERT_TRUE(theirs.WaitMessages(3));
    EXPECT_EQ(theirs.Message(1)["m"].toInt(), 3);
    EXPECT_EQ(ours.Count(), 2);
}

// Publishing without listeners uses up the bound just as sockets do: c1 to c3 fill it, then c4 is
// refused as a publication and c5 as a handshake.
TEST_F(Hub, AnEnterpriseClaimsNoMoreChannelNamesThanItsBound)
{
    ASSERT_EQ(configure(R"({"hubChannelsPerEnterprise":3})"), 200);
    for (const char* channel : {"c1", "c2", "c3"})
        EXPECT_EQ(publish(channel, R"({"x":1})"), 0) << channel;
    EXPECT_EQ(publish("c4", R"({"x":1})"), -1);
    HubSocket beyond(socketUrl("c5"));
    EXPECT_FALSE(beyond.WaitOpen());
    EXPECT_NE(beyond.Socket().errorString().toStdString().find("403"), std::string::npos)
        << beyond.Socket().errorString().toStdString();
    // The channels it holds stay its own; another enterprise has a bound of its own.
    HubSocket held(socketUrl("c2"));
    EXPECT_TRUE(held.WaitOpen());
    EXPECT_EQ(publish("c2", R"({"x":2})"), 1);
    // The refused attempt above must not have claimed c4, or this publication would give -1
    // instead of 0.
    EXPECT_EQ(publish("c4", R"({"x":1})", otherToken), 0);
}

TEST_F(Hub, SocketsCloseWhenTheLoginBehindTheirTokenEnds)
{
    const auto login = logIn(server_, "demo", "demo123");
    ASSERT_FALSE(login.sessionKey.empty());
    const std::string cookie = "Cookie: " + login.cookie + "\r\n";
    // This token is fetched with the login's cookie and ends with that login. The cookie is kept
    // because the logout below has to name the same session.
    const auto clientToken = server_.Send("GET", "/rs/cim/halvo/client_token", {}, cookie).body;
    ASSERT_FALSE(clientToken.empty());
    HubSocket byClientToken(socketUrl("alarms", clientToken));
    // The control: its token does not come from the logins made here, so it must stay open through
    // both the logout and the revocation.
    HubSocket bySeedToken(socketUrl("alarms"));
    ASSERT_TRUE(byClientToken.WaitOpen());
    ASSERT_TRUE(bySeedToken.WaitOpen());
    ASSERT_EQ(server_.Send("GET", "/rs/casLogin/logout", {}, cookie).status, 200);
    ASSERT_TRUE(byClientToken.WaitClosed());
    EXPECT_EQ(byClientToken.Socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    // One delivery means that the socket of the ended login no longer counts, while the control
    // still listens.
    EXPECT_EQ(publish("alarms", R"({"after":"logout"})"), 1);

    // Sessions revoked by the service end their sockets alike.
    const auto again = logIn(server_, "demo", "demo123");
    const auto secondToken =
        server_.Send("GET", "/rs/cim/halvo/client_token", {}, "Cookie: " + again.cookie + "\r\n").body;
    HubSocket bySecondToken(socketUrl("alarms", secondToken));
    ASSERT_TRUE(bySecondToken.WaitOpen());
    ASSERT_EQ(server_.Admin("POST", "/_admin/sessions/revoke", R"({"user":"demo","reason":"expired"})").status, 200);
    ASSERT_TRUE(bySecondToken.WaitClosed());
    EXPECT_EQ(bySecondToken.Socket().closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(bySeedToken.Socket().state(), QAbstractSocket::ConnectedState);
}

// The two enterprises of the seed share 4 sockets, 2 each; a user holds 2 at most.
TEST_F(Hub, SocketsAreCountedPerPrincipalAndEachEnterpriseHasItsShare)
{
    // Adds a second user with a token for enterprise 1001, so that the limit per user and the
    // share per enterprise can be told apart.
    ASSERT_EQ(server_.Admin("POST", "/_admin/seed",
                            R"({"users":[{"name":"demo2","password":"demo2-123","enterprises":[1001]}],)"
                            R"("tokens":[{"token":"tok-demo2-0123456789","user":"demo2","enterprise":1001}]})")
                  .status,
              200);
    ASSERT_EQ(configure(R"({"hubSocketsPerPrincipal":2,"hubSockets":4})"), 200);
    // Does the waiting itself, so it is given a socket that has just been built. It is true only
    // if the socket failed to open and the error text holds the status.
    const auto refusedWith = [](HubSocket& socket, const char* status) {
        return !socket.WaitOpen() && socket.Socket().errorString().toStdString().find(status) != std::string::npos;
    };
    HubSocket first(socketUrl("feed"));
    HubSocket second(socketUrl("feed"));
    ASSERT_TRUE(first.WaitOpen());
    ASSERT_TRUE(second.WaitOpen());
    HubSocket third(socketUrl("feed"));
    // The user's own limit and the enterprise's share are both used up at this point; the expected
    // answer is 429, the one for the user's limit.
    EXPECT_TRUE(refusedWith(third, "429")) << third.Socket().errorString().toStdString();
    // Another user of the same enterprise finds its share taken.
    HubSocket colleague(socketUrl("feed", "tok-demo2-0123456789"));
    // This user holds no socket yet, so only the enterprise's share of 4 / 2 = 2 can refuse it,
    // and that gives 503.
    EXPECT_TRUE(refusedWith(colleague, "503")) << colleague.Socket().errorString().toStdString();
    // The other enterprise still has its own.
    HubSocket theirs(socketUrl("theirs", otherToken));
    HubSocket theirsToo(socketUrl("theirs", otherToken));
    ASSERT_TRUE(theirs.WaitOpen());
    ASSERT_TRUE(theirsToo.WaitOpen());
    HubSocket theirThird(socketUrl("theirs", otherToken));
    EXPECT_TRUE(refusedWith(theirThird, "429")) << theirThird.Socket().errorString().toStdString();
    // A closed socket gives its place back to its enterprise.
    first.Socket().close();
    ASSERT_TRUE(first.WaitClosed());
    // The client may see the close before the server has freed the place, so new sockets are tried
    // until one is let in. Each failed attempt is destroyed before the next.
    EXPECT_TRUE(waitUntil([&] {
        HubSocket again(socketUrl("feed", "tok-demo2-0123456789"));
        return again.WaitOpen();
    }));
}

// The logout's reply comes after its sockets have left the lists: what is
// published once the reply is there never reaches them.
TEST_F(Hub, NothingReachesASocketOfALoggedOutCredentialOnceTheLogoutIsAnswered)
{
    // An ordering error between logout and publication would show only now and then, so the
    // sequence is repeated with a new login each round.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const auto login = logIn(server_, "demo", "demo123");
        const std::string cookie = "Cookie: " + login.cookie + "\r\n";
        const auto clientToken = server_.Send("GET", "/rs/cim/halvo/client_token", {}, cookie).body;
        HubSocket socket(socketUrl("alarms", clientToken));
        ASSERT_TRUE(socket.WaitOpen());
        ASSERT_TRUE(socket.WaitMessages(1));
        ASSERT_EQ(server_.Send("GET", "/rs/casLogin/logout", {}, cookie).status, 200);
        // Published straight after the logout's reply, before waiting for the close. Waiting first
        // would hide a socket that was still listed when the reply went out.
        EXPECT_EQ(publish("alarms", R"({"after":"logout"})"), 0);
        ASSERT_TRUE(socket.WaitClosed());
        // Checked after the close, when no further message can arrive.
        EXPECT_EQ(socket.Count(), 1) << "only the welcome";
    }
}

TEST_F(Hub, AClientThatReadsNothingIsClosedOnceTooMuchWaitsForIt)
{
    ASSERT_EQ(configure(R"({"hubQueueBytes":1048576})"), 200);
    SilentSocket silent(hubPort(), "/hub/socket/feed?access_token=" + std::string(demoToken));
    ASSERT_TRUE(silent.Upgraded());
    // Each message is 262,144 + 11 = 262,155 bytes. Four of them come to 1,048,620, just above the
    // 1,048,576 configured as the queue's bound.
    const std::string quarter = R"({"blob":")" + std::string(256 * 1024, 'b') + R"("})";
    int published = 0;
    // Starts at 1 to enter the loop, which ends as soon as the silent socket no longer counts. The
    // cap of 400 ends the test if that never happens.
    int delivered = 1;
    // What the kernel's buffers take comes first; the bound is met well within 100 publications.
    while (delivered == 1 && published < 400) {
        delivered = publish("feed", quarter);
        ++published;
    }
    EXPECT_EQ(delivered, 0) << published;
    EXPECT_TRUE(silent.Dropped());
    // Dropping the silent client must leave the channel usable: a reader that keeps up gets a
    // message of the same size.
    HubSocket reader(socketUrl("feed"));
    ASSERT_TRUE(reader.WaitOpen());
    EXPECT_EQ(publish("feed", quarter), 1);
    ASSERT_TRUE(reader.WaitMessages(2));

    // No frame beyond 1 MiB either way.
    EXPECT_EQ(hub("POST", "publish/feed", R"({"blob":")" + std::string(1 << 20, 'b') + R"("})").status, 413);
    // 2 << 20 is 2,097,152 characters of one byte each in UTF-8, twice the limit, so the server
    // closes the socket for too much data.
    reader.Socket().sendTextMessage(QString(2 << 20, 'x'));
    ASSERT_TRUE(reader.WaitClosed());
    EXPECT_EQ(reader.Socket().closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);
}

TEST_F(Hub, ASocketThatAnswersNoPingsIsClosed)
{
    ASSERT_EQ(configure(R"({"hubPingMs":1000})"), 200);
    HubSocket answering(socketUrl("feed"));
    ASSERT_TRUE(answering.WaitOpen());
    // Both sockets share a channel, so a publication reaches 2 until the silent one is closed and
    // 1 afterwards. The state check after the wait tells which of them was left.
    SilentSocket silent(hubPort(), "/hub/socket/feed?access_token=" + std::string(demoToken));
    ASSERT_TRUE(silent.Upgraded());
    // The answering socket's pongs go out while the wait runs Qt's events.
    EXPECT_TRUE(waitUntil([&] { return publish("feed", R"({"beat":1})") == 1; }, 30000));
    EXPECT_EQ(answering.Socket().state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(silent.Dropped());
}

// Stands outside the fixture because it needs a server started with its own arguments, and
// therefore builds the socket URL by hand.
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
