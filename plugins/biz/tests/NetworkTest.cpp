// The network manager against the local cloud service: waited and
// asynchronous JSON calls, its error replies and time-outs, the token kept
// to the configured servers, and hub sockets that come back after the hub
// restarts.
#include <QApplication>
#include <QJsonObject>
#include <QTcpServer>

#include <memory>

#include "framework/kernel/IFramework.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "plugins/biz/INetworkMgr.h"
#include "plugins/biz/tests/BizPlugFixture.h"
#include "testing/qt/QtTestApp.h"
#include "testing/qt/ScriptedHttpServer.h"

namespace {

using LocalCloud::testing::ServerProcess;

// The fixture stores this as the application's token, and the hub test also writes it by hand into
// the header of its publications.
constexpr const char* kToken = "tok-demo-0123456789";
constexpr int kReplyWaitMs = 20000;

// Keeps what arrives in order and drops no repeats, so a reply delivered twice shows up as an
// extra entry.
struct Heard : BIZHUB::NetworkAsnycObserver {
    void OnHttpResponse(const QString& id, const QJsonObject& response) override {
        replies.append({id, response});
    }
    void OnSocketMessage(const QString& id, const QJsonObject& message) override {
        messages.append({id, message});
    }
    QList<QPair<QString, QJsonObject>> replies;
    QList<QPair<QString, QJsonObject>> messages;
};

int FreePort() {
    // Listening without a port number lets the system pick a free one. The probe closes when it
    // goes out of scope, so the service can then listen on that port.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// Each test runs against its own service process, with the manager pointed at it and an observer
// that records what comes back. Later steps may arm faults on the service or replace it by another
// on the same hub port.
class Network : public BizPlug {
protected:
    void SetUp() override {
        BizPlug::SetUp();
        if (HasFatalFailure()) return;
        // The process was already started by the member initialiser, before SetUp ran; here its
        // result is checked before its addresses are used.
        ASSERT_TRUE(cloud->Started()) << cloud->Error();
        // The network manager takes the token from this application property; the calls made with
        // an empty one are refused.
        qApp->setProperty("token", kToken);
        Net()->SetServerAddress(BIZHUB::INetworkMgr::CloudServer, QString::fromStdString(cloud->Url()));
        Net()->SetServerAddress(BIZHUB::INetworkMgr::HubSocket, QString::fromStdString(cloud->HubUrl()));
        // The addresses have to be set before a server is chosen. The tests then give paths
        // without a host, such as "bp/project/list".
        ASSERT_TRUE(Net()->UseServer(BIZHUB::INetworkMgr::CloudServer));
        Net()->AddObserver(&heard);
    }
    void TearDown() override {
        // The observer is a member of the fixture, so it must be taken off the manager before the
        // fixture is destroyed.
        Net()->RemoveObserver(&heard);
        BizPlug::TearDown();
    }
    static BIZHUB::INetworkMgr* Net() {
        return dynamic_cast<BIZHUB::INetworkMgr*>(QORA::GetFramework()->GetMgrObject("CIMNETWORK_MGR"));
    }
    void ArmFault(const std::string& fault) {
        ASSERT_EQ(cloud->Admin("POST", "/_admin/faults", fault).status, 200);
    }
    // Each start passes the same hub port, so that a socket's address still holds after the
    // service has been replaced.
    std::unique_ptr<ServerProcess> StartCloud() {
        return std::make_unique<ServerProcess>(
            LocalCloud::testing::TestSeed(), std::vector<std::string>{"--hub-port", std::to_string(hubPort)});
    }

    // Must stay declared above cloud: members are initialised in order of declaration, and the
    // initialiser of cloud calls StartCloud, which reads this port.
    const int hubPort = FreePort();
    std::unique_ptr<ServerProcess> cloud = StartCloud();
    Heard heard;
};

}  // namespace

TEST_F(Network, WaitedCallsTellSuccessErrorsAndTimeOuts) {
    QJsonObject reply;
    EXPECT_TRUE(Net()->GetSync("bp/project/list", reply, kReplyWaitMs));
    EXPECT_TRUE(reply.contains("code")) << "the service's envelope";

    // An error envelope reaches the caller, with false.
    reply = {};
    EXPECT_FALSE(Net()->GetSync("bp/no/such/route", reply, kReplyWaitMs));
    EXPECT_TRUE(reply.contains("code"));
    ArmFault(R"({"method":"POST","pathPrefix":"/v1.0/service/bp/project","count":1,"status":200,)"
             R"("envelope":{"code":40014,"msg":"token expired"}})");
    reply = {};
    // A reply with status 200 counts as answered even when its envelope holds an error code. The
    // result is true, and the caller has to read the code itself.
    EXPECT_TRUE(Net()->PostSync("bp/project/list", QJsonObject{{"page", 1}}, reply, kReplyWaitMs));
    EXPECT_EQ(reply.value("code"), 40014);
    ArmFault(R"({"method":"GET","pathPrefix":"/v1.0/service/bp","count":1,"status":500})");
    // With status 500 the call fails, whatever the reply holds.
    EXPECT_FALSE(Net()->GetSync("bp/project/list", reply, kReplyWaitMs));

    // A service that does not answer in time: false, and the reply as it was.
    ArmFault(R"({"method":"GET","pathPrefix":"/v1.0/service/bp","count":1,"delayMs":1500,"status":200})");
    // A marker that no reply of the service has, to show that a call which runs out of time does
    // not touch the caller's object.
    reply = QJsonObject{{"before", true}};
    // The fault holds the answer back for 1500 ms and the call waits 300 ms, so the time-out is
    // sure to come first.
    EXPECT_FALSE(Net()->GetSync("bp/project/list", reply, 300));
    EXPECT_EQ(reply, QJsonObject({{"before", true}}));

    // With no token the waited and the asynchronous call are both refused. The property belongs to
    // the application and outlives this test; SetUp sets it again for the next one.
    qApp->setProperty("token", "");
    EXPECT_FALSE(Net()->GetSync("bp/project/list", reply, kReplyWaitMs));
    QString id;
    EXPECT_FALSE(Net()->GetAsync("bp/project/list", id));
}

TEST_F(Network, AsynchronousRepliesReachTheObserversOnceUnderTheirIds) {
    QString first, second;
    ASSERT_TRUE(Net()->GetAsync("bp/project/list", first));
    ASSERT_TRUE(Net()->PostAsync("bp/project/list", QJsonObject{{"page", 1}}, second));
    EXPECT_NE(first, second);
    // 32 hexadecimal digits, 4 hyphens and 2 braces make the 38 characters of a braced UUID.
    EXPECT_EQ(first.size(), 38);
    EXPECT_TRUE(first.startsWith('{') && first.endsWith('}') && first == first.toLower());
    ASSERT_TRUE(waitUntil([&] { return heard.replies.size() == 2; }, kReplyWaitMs));
    // Both replies are in by now. The extra 100 ms give a repeated one time to arrive, which the
    // next check of the size would catch.
    runEventsFor(100);
    ASSERT_EQ(heard.replies.size(), 2);
    QStringList ids{heard.replies[0].first, heard.replies[1].first};
    // The two replies may come in either order, so both lists of ids are sorted before they are
    // compared.
    ids.sort();
    QStringList expected{first, second};
    expected.sort();
    EXPECT_EQ(ids, expected);
}

TEST_F(Network, TheTokenGoesOnlyToTheConfiguredServers) {
    ScriptedHttpServer other;
    other.setResponse(ScriptedHttpServer::okResponse("{\"a\":1}"));
    // This address is set directly and is none of those given to SetServerAddress, so the request
    // goes through but must not carry the token.
    Net()->SetBaseUrl(other.url());
    QJsonObject reply;
    EXPECT_TRUE(Net()->GetSync("x", reply, kReplyWaitMs));
    EXPECT_EQ(reply.value("a"), 1);
    ASSERT_EQ(other.requests().size(), 1);
    EXPECT_EQ(other.requests()[0].header("access_token"), "");
    // SetUp gave no address for the server of this number, so it cannot be chosen.
    EXPECT_FALSE(Net()->UseServer(1));
}

TEST_F(Network, AHubSocketHearsPublicationsAndComesBackAfterTheHubRestarts) {
    ASSERT_TRUE(Net()->UseServer(BIZHUB::INetworkMgr::HubSocket));
    QString socket;
    ASSERT_TRUE(Net()->OpenSocket("socket/alarms", socket));
    // Counts the welcomes since the start of the test, not since the last call. After the restart
    // the first is still in the list, so welcomed(2) needs a new one.
    const auto welcomed = [&](int count) {
        return waitUntil(
            [&] {
                int welcomes = 0;
                for (const auto& message : heard.messages)
                    welcomes += message.second.value("type") == "welcome";
                return welcomes >= count;
            },
            kReplyWaitMs);
    };
    // Publishes straight to the service, past the network manager, then waits until the newest
    // message heard carries the same number. A different n for each call keeps an earlier message
    // from passing for the new one.
    const auto publish = [&](int n) {
        const auto result =
            cloud->Send("POST", "/hub/publish/alarms", "{\"alarm\":" + std::to_string(n) + "}",
                        std::string("access_token: ") + kToken + "\r\n");
        EXPECT_EQ(result.status, 200) << result.body;
        return waitUntil(
            [&] { return !heard.messages.isEmpty() && heard.messages.last().second.value("alarm") == n; },
            kReplyWaitMs);
    };
    // The welcome tells that the socket is connected, so nothing is published before it.
    ASSERT_TRUE(welcomed(1));
    EXPECT_TRUE(publish(1));
    EXPECT_EQ(heard.messages.last().first, socket);

    // The old process has to end before the new one starts, since both use the same hub port.
    // Assigning the new one directly would start it while the old one still held the port.
    cloud.reset();
    cloud = StartCloud();
    ASSERT_TRUE(cloud->Started()) << cloud->Error();
    // The test does not call OpenSocket again, so a second welcome means that the manager
    // connected anew by itself.
    ASSERT_TRUE(welcomed(2)) << "the socket opened again";
    EXPECT_TRUE(publish(2));

    Net()->CloseSocket(socket);
    // Closing a socket twice and closing an unknown id have no result to check; the calls just
    // have to return.
    Net()->CloseSocket(socket);
    Net()->CloseSocket("{unknown}");
}
