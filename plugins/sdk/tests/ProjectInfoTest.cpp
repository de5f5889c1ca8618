// The session's projects and organisation against the local cloud service:
// the department tree, scene projects, the local registry, upload reports,
// device bindings and the heartbeat that notices a session ended elsewhere;
// a tree or a heartbeat the service holds up holds up nothing of the thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKObservers.h"
#include "plugins/sdk/CLoginActor.h"
#include "plugins/sdk/CProjectInfoMgr.h"
#include "plugins/sdk/tests/SdkTestSupport.h"
#include "testing/qt/QtMessageCapture.h"
#include "testing/qt/QtTestApp.h"

// Runs the plug-in's project manager against a service process that each test starts for itself
// with a small organisation. startSession() logs in and waits for the manager's tree; the tests
// then compare what the manager returns with the seed, or read from the service's journal which
// requests it sent. The service's admin routes hold or fail single requests and end sessions.
// waitUntil() lets timers and queued events go on meanwhile, which the tests about held requests
// rely on.
extern "C" HalvoSDK::IHalvoSDKPlugin* GetHalvoSDKPlugin();

using namespace HalvoPlugin;

namespace {

// The members of a JSON object without its outer braces, for startCloud() to place. sp-b stands
// before sp-a, so a list in id order cannot come from the seed's order.
const char* const organisationSeed = R"(
 "departments":[{"id":"d1","name":"HQ","type":1,"parent":"","enterprise":1001},
                {"id":"d2","name":"Site","type":2,"parent":"d1","enterprise":1001}],
 "sceneProjects":[{"id":"sp-b","name":"Bridge","dept":"d2","x":121.473716,"y":31.23,"proj4":"","code":"c1"},
                  {"id":"sp-a","name":"Airport","dept":"d1","x":1.5,"y":2,"proj4":"+proj=longlat","code":""}])";

// Keeps the infos only, the kind in which the end of a session is announced.
class UserMessages : public HalvoSDK::IMessageObserver {
public:
    void OnInfo(const QString& text) override { infos << text; }
    void OnWarn(const QString&) override {}
    void OnError(const QString&) override {}
    QStringList infos;
};

// The body stays a plain JSON value because it differs by route: an object for a project, an array
// for device bindings.
struct Request {
    QString method;
    QString route;
    QJsonValue body;
};

// The requests of the journal whose route contains the part, in order.
std::vector<Request> requestsTo(const LocalCloud::testing::ServerProcess& server, const QString& part) {
    // The journal comes in another library's JSON type, so it passes through text to become Qt's.
    const QJsonArray entries =
        QJsonDocument::fromJson(QByteArray::fromStdString(server.Journal().serialize())).array();
    std::vector<Request> found;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (entry.value("route").toString().contains(part))
            found.push_back(
                {entry.value("method").toString(), entry.value("route").toString(), entry.value("body")});
    }
    return found;
}

class ProjectInfo : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        useTemporaryConfigFolder();
        forgetCookies();
        server = startCloud(organisationSeed);
        ASSERT_TRUE(server->Started()) << server->Error();
        plugin = GetHalvoSDKPlugin();
        ASSERT_TRUE(plugin->Init());
        plugin->GetProjectInfoMgr()->SetSDKPlugin(plugin);
        // The message manager outlives UnInit(), so this pointer to a member of the fixture must
        // be taken out again in TearDown.
        plugin->GetMessageMgr()->AddObserver(&messages);
        // The tests need methods of the concrete class. The pointer is valid until UnInit() drops
        // the manager.
        projects = static_cast<CProjectInfoMgr*>(plugin->GetProjectInfoMgr());
    }
    void TearDown() override {
        // The managers end first, while the observer can still receive what they say.
        plugin->UnInit();
        plugin->GetMessageMgr()->RemoveObserver(&messages);
        // The interval is static and would otherwise stay at the 40 ms some tests set.
        CProjectInfoMgr::SetHeartbeatInterval(10000);
    }

    // Logs "demo" in and hands the session to the manager, which then has its tree.
    HalvoSDK::CHalvoSession startSession() {
        HalvoSDK::CHalvoSession session;
        // EXPECT, because a function that returns a session cannot use ASSERT.
        EXPECT_TRUE(demoSession(urlOf(*server), session));
        EXPECT_TRUE(takeSession(*projects, session));
        return session;
    }

    // Holds the next request of the route until the faults are cleared; true once one is held.
    bool holdNext(const std::string& route) {
        // count 1 catches a single request and lets the following ones through. The hold of 60 s
        // is longer than the waits of the tests, so in practice the DELETE of the faults ends it.
        const auto armed = server->Admin(
            "POST", "/_admin/faults",
            R"({"method":"GET","pathPrefix":")" + route + R"(","count":1,"holdMs":60000})");
        return armed.status == 200;
    }
    // An armed fault counts down when a request meets it: "armed":0 means the one request has
    // arrived and is being held.
    bool oneHeld() const {
        return LocalCloud::testing::JsonOf(server->Admin("GET", "/_admin/faults")).serialize().find("\"armed\":0") !=
               std::string::npos;
    }

    std::unique_ptr<LocalCloud::testing::ServerProcess> server;
    HalvoSDK::IHalvoSDKPlugin* plugin = nullptr;
    CProjectInfoMgr* projects = nullptr;
    UserMessages messages;
};

TEST_F(ProjectInfo, TheSessionGivesTheDepartmentTreeAndTheSceneProjectsInIdOrder) {
    const HalvoSDK::CHalvoSession session = startSession();
    // The session is also published as properties of the application object.
    EXPECT_EQ(qApp->property("sdkAddr").toString(), QString::fromStdWString(session.sdkAddr));
    EXPECT_EQ(qApp->property("epId").toString(), "1001");
    EXPECT_EQ(qApp->property("iotToken").toString(), QString::fromStdWString(session.iotToken));

    HalvoSDK::TOrgNode root;
    ASSERT_TRUE(projects->GetOrgTree(root));
    EXPECT_EQ(root.id, L"1001");
    EXPECT_EQ(root.name, L"Demo");
    ASSERT_EQ(root.children.size(), 1u);
    const HalvoSDK::TOrgNode& hq = root.children.front();
    EXPECT_EQ(hq.name, L"HQ");
    // The seed's type decides: HQ has type 1 and is no project, Site has type 2 and is one.
    EXPECT_FALSE(hq.isProject);
    ASSERT_EQ(hq.children.size(), 1u);
    EXPECT_EQ(hq.children.front().id, L"d2");
    EXPECT_TRUE(hq.children.front().isProject);

    std::list<HalvoSDK::TSceneProjInfo> list;
    // A success must leave the caller's text alone.
    std::wstring error = L"kept";
    ASSERT_TRUE(projects->GetServerProjectTree(list, error));
    EXPECT_EQ(error, L"kept");
    ASSERT_EQ(list.size(), 2u);
    const HalvoSDK::TSceneProjInfo& first = list.front();
    const HalvoSDK::TSceneProjInfo& second = list.back();
    EXPECT_EQ(first.guid, L"sp-a");
    EXPECT_EQ(first.x, L"1.5");
    EXPECT_EQ(first.proj4, L"+proj=longlat");
    EXPECT_EQ(first.basemap, L"");
    EXPECT_EQ(second.name, L"Bridge");
    // Coordinates become text with six significant digits: 121.473716 turns into 121.474, while
    // 31.23 stays as it is.
    EXPECT_EQ(second.x, L"121.474");
    EXPECT_EQ(second.y, L"31.23");
    EXPECT_EQ(second.code, L"c1");
    // The seeded project names only department d2; its name, Site, is added.
    EXPECT_EQ(second.customMap,
              (std::map<std::wstring, std::wstring>{{L"deptId", L"d2"}, {L"deptName", L"Site"}}));
}

TEST_F(ProjectInfo, TheTreeArrivesFromATaskWhileTheThreadGoesOnAndAFailedOneKeepsTheLast) {
    HalvoSDK::CHalvoSession session;
    ASSERT_TRUE(demoSession(urlOf(*server), session));
    // Armed before the refresh, so the tree's request is certain to meet it.
    ASSERT_TRUE(holdNext("/org/tree"));
    QElapsedTimer since;
    since.start();
    projects->ReflushProjOrgInfo(session, "sdk tests");
    QObject receiver;
    struct Answer {
        bool arrived = false;
        QString reason;
        std::wstring rootName;
    } answer;
    // Clears the last answer and registers a new waiter. The tree is read inside the callback,
    // because it must be in place by the time the waiter is told.
    const auto waitForTree = [&] {
        answer = Answer();
        projects->WhenOrgTreeReady(&receiver, [&](const QString& reason) {
            answer.arrived = true;
            answer.reason = reason;
            HalvoSDK::TOrgNode root;
            projects->GetOrgTree(root);
            answer.rootName = root.name;
        });
    };
    waitForTree();
    ASSERT_TRUE(waitUntil([&] { return oneHeld(); }, 10000)) << "the tree's request reached the service";
    qint64 handledAt = -1;
    // Queued only once the request is held: if the thread were blocked by it, this event could not
    // be handled.
    QMetaObject::invokeMethod(
        &receiver, [&] { handledAt = since.elapsed(); }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return handledAt >= 0; }, 10000));
    // Far below the 60 s of the hold, so the event cannot have waited for the answer.
    EXPECT_LT(handledAt, 10000) << "the event came before the held answer";
    EXPECT_FALSE(answer.arrived) << "the held tree has not come";
    HalvoSDK::TOrgNode none;
    projects->GetOrgTree(none);
    EXPECT_TRUE(none.name.empty() && none.children.empty());

    // Clearing the faults lets the held request be answered.
    ASSERT_EQ(server->Admin("DELETE", "/_admin/faults").status, 200);
    ASSERT_TRUE(waitUntil([&] { return answer.arrived; }, 10000));
    EXPECT_EQ(answer.reason, "");
    EXPECT_EQ(answer.rootName, L"Demo") << "the waiter reads the tree that came";

    // The next request for the tree fails once with 503, whose standard phrase the reason has to
    // contain.
    ASSERT_EQ(server
                  ->Admin("POST", "/_admin/faults",
                          R"({"method":"GET","pathPrefix":"/org/tree","count":1,"status":503})")
                  .status,
              200);
    projects->ReflushProjOrgInfo(session, "sdk tests");
    waitForTree();
    ASSERT_TRUE(waitUntil([&] { return answer.arrived; }, 10000));
    EXPECT_TRUE(answer.reason.contains("Service Unavailable")) << answer.reason.toStdString();
    EXPECT_EQ(answer.rootName, L"Demo") << "a failed tree keeps the last";

    bool atOnce = false;
    // No waiting follows, so the callback must run inside the call. The reason is empty although
    // the last refresh failed: a failure is told to those who waited for it, not to later ones.
    projects->WhenOrgTreeReady(&receiver, [&](const QString& reason) { atOnce = reason.isEmpty(); });
    EXPECT_TRUE(atOnce) << "with no tree on its way the waiter is told at once";
}

TEST_F(ProjectInfo, LocalProjectsAreRegisteredUntilTheirUploadIsReported) {
    startSession();
    std::list<HalvoSDK::TSceneProjInfo> list;
    std::wstring error;
    // Fetched first, so the manager knows which ids the service already has; the registrations and
    // upload reports below depend on it.
    ASSERT_TRUE(projects->GetServerProjectTree(list, error));

    projects->AddLocalProject({L"", L"nameless", {}});
    projects->AddLocalProject({L"sp-a", L"server one", {}});
    projects->AddLocalProject({L"local-1", L"Local", {{L"deptId", L"d1"}, {L"deptName", L"HQ"}}});
    // The same id again: the first entry stays, as the name below shows.
    projects->AddLocalProject({L"local-1", L"again", {}});
    HalvoSDK::TLocalProjInfo info;
    projects->GetProjectInfo(L"local-1", info);
    EXPECT_EQ(info.name, L"Local");
    // The entry gave only its department; the company's id and name come from the session.
    EXPECT_EQ(info.customMap.at(L"epId"), L"1001");
    EXPECT_EQ(info.customMap.at(L"epName"), L"Demo");
    HalvoSDK::TLocalProjInfo serverInfo;
    projects->GetProjectInfo(L"sp-a", serverInfo);
    // The name from the service wins over the "server one" registered locally.
    EXPECT_EQ(serverInfo.name, L"Airport");
    HalvoSDK::TLocalProjInfo unknown{L"u", L"kept", {}};
    projects->GetProjectInfo(L"nowhere", unknown);
    // An unknown id leaves the caller's structure as it was.
    EXPECT_EQ(unknown.name, L"kept");
    EXPECT_TRUE(unknown.customMap.empty());

    std::list<HalvoSDK::TLocalProjInfo> locals{
        {L"a", L"", {{L"epId", L"1001"}}}, {L"b", L"", {{L"epId", L"1002"}}}, {L"c", L"", {}}};
    // Keeps the projects of the session's company, 1001. One of company 1002 and one without a
    // company are both dropped.
    projects->FilterLocalProjects(locals);
    ASSERT_EQ(locals.size(), 1u);
    EXPECT_EQ(locals.front().guid, L"a");

    HalvoSDK::TSceneProjInfo local;
    local.guid = L"local-1";
    local.name = L"Local";
    local.customMap = {{L"deptId", L"d1"}};
    // The last argument says whether the upload succeeded; a failed one is not reported to the
    // service.
    projects->OnUploadProject(local, L"", false);
    EXPECT_TRUE(requestsTo(*server, "/scene/project").size() == 1u);  // only the list
    projects->OnUploadProject(local, L"", true);
    HalvoSDK::TSceneProjInfo renamed;
    renamed.guid = L"sp-a";
    renamed.name = L"Airport 2";
    projects->OnUploadProject(renamed, L"", true);
    HalvoSDK::TSceneProjInfo same;
    same.guid = L"sp-b";
    same.name = L"Bridge";
    // Known to the service under the same name, so there is nothing to report.
    projects->OnUploadProject(same, L"", true);

    const auto calls = requestsTo(*server, "/scene/project");
    // The first listing, one POST for the new project and one PUT for the new name.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].method, "POST");
    EXPECT_EQ(calls[1].body.toObject(),
              (QJsonObject{{"id", "local-1"}, {"name", "Local"}, {"deptId", "d1"}}));
    EXPECT_EQ(calls[2].method, "PUT");
    EXPECT_EQ(calls[2].body.toObject(), (QJsonObject{{"id", "sp-a"}, {"name", "Airport 2"}}));

    list.clear();
    ASSERT_TRUE(projects->GetServerProjectTree(list, error));
    // The two seeded projects and the reported one, again by id, so local-1 comes first.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().guid, L"local-1");
    EXPECT_EQ(std::next(list.begin())->name, L"Airport 2");
}

TEST_F(ProjectInfo, DeviceBindingsAreReplacedInKeyOrder) {
    startSession();
    // Given as B before A, yet sent in key order.
    projects->OnUploadSdkProperty("sp-a", {{"B", "S2"}, {"A", "S1"}});
    const auto calls = requestsTo(*server, "/equipment/bind/");
    ASSERT_EQ(calls.size(), 2u);
    // The old bindings are deleted before the new ones are added in a single request; the other
    // way round the deletion would take the new ones too.
    EXPECT_TRUE(calls[0].route.contains("deleteAll"));
    ASSERT_TRUE(calls[1].route.contains("batchAdd"));
    const QJsonArray bindings = calls[1].body.toArray();
    ASSERT_EQ(bindings.size(), 2);
    // ref and equInfo are JSON texts inside a JSON string, so they are parsed a second time.
    const auto nested = [&](int index, const char* key) {
        return QJsonDocument::fromJson(bindings[index].toObject().value(key).toString().toUtf8()).object();
    };
    // The key of a binding becomes compGUID and its value the serialNumber.
    EXPECT_EQ(nested(0, "ref"), (QJsonObject{{"compGUID", "A"}, {"sceneProjId", "sp-a"}}));
    EXPECT_EQ(nested(0, "equInfo"),
              (QJsonObject{{"name", ""}, {"serialNumber", "S1"}, {"type", ""}, {"vendor", ""}}));
    EXPECT_EQ(nested(1, "ref").value("compGUID").toString(), "B");
}

TEST_F(ProjectInfo, TheHeartbeatTellsTheUserWhenTheSessionIsSupersededOrExpired) {
    // Set before the session starts, so its heartbeat runs with the short interval.
    CProjectInfoMgr::SetHeartbeatInterval(40);
    for (const char* reason : {"elsewhere", "expired"}) {
        forgetCookies();
        startSession();
        // A tick of the earlier session may have reported while this one logged in.
        messages.infos.clear();
        // The journal grows over both rounds, so new heartbeats are counted from here. Three of
        // them without a message show that a living session stays quiet.
        const std::size_t before = requestsTo(*server, "/org/heartbeat").size();
        ASSERT_TRUE(
            waitUntil([&] { return requestsTo(*server, "/org/heartbeat").size() >= before + 3; }, 10000));
        EXPECT_TRUE(messages.infos.isEmpty()) << reason;

        QtMessageCapture log;
        ASSERT_EQ(server
                      ->Admin("POST", "/_admin/sessions/revoke",
                              std::string(R"({"user":"demo","reason":")") + reason + "\"}")
                      .status,
                  200);
        // Two messages are awaited, so the notice has to come more than once.
        ASSERT_TRUE(waitUntil([&] { return messages.infos.size() >= 2; }, 10000)) << reason;
        // Both reasons lead to the same text.
        EXPECT_EQ(messages.infos[0], QString::fromUtf8(CProjectInfoMgr::supersededMessage));
        // The session's own address contains /s/ and must not appear in the log.
        for (const auto& message : log.messages()) EXPECT_FALSE(message.text.contains("/s/")) << reason;
    }
}

TEST_F(ProjectInfo, AHeartbeatTheServiceHoldsUpHoldsUpNoEventOfTheThread) {
    CProjectInfoMgr::SetHeartbeatInterval(40);
    startSession();
    // Both the length of the hold and the limit of the waits below.
    constexpr int kHeldMs = 10000;
    ASSERT_EQ(server
                  ->Admin("POST", "/_admin/faults",
                          R"({"method":"GET","pathPrefix":"/org/heartbeat","count":1,"holdMs":)" +
                              std::to_string(kHeldMs) + "}")
                  .status,
              200);
    const auto held = [&] {
        return LocalCloud::testing::JsonOf(server->Admin("GET", "/_admin/faults")).serialize().find("\"armed\":0") !=
               std::string::npos;
    };
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(waitUntil(held, kHeldMs)) << "a heartbeat reached the service and is held there";
    // Counted while the heartbeat is held; the journal does not grow until it is answered.
    const std::size_t answered = requestsTo(*server, "/org/heartbeat").size();
    QObject receiver;
    qint64 handledAt = -1;
    QMetaObject::invokeMethod(
        &receiver, [&] { handledAt = since.elapsed(); }, Qt::QueuedConnection);
    // Ticks go on meanwhile; none sends a second heartbeat while the first waits.
    ASSERT_TRUE(waitUntil([&] { return handledAt >= 0 && since.elapsed() >= 10 * 40; }, kHeldMs));
    EXPECT_LT(since.elapsed(), kHeldMs) << "the thread came back before the service answered";
    // At least 400 ms, ten intervals of 40 ms, have passed. An unchanged count shows that no later
    // tick sent a heartbeat that was answered past the held one.
    EXPECT_EQ(requestsTo(*server, "/org/heartbeat").size(), answered) << "the held heartbeat is unanswered";

    ASSERT_EQ(server->Admin("DELETE", "/_admin/faults").status, 200);
    // Two more, because the released heartbeat accounts for one; the second must come from a later
    // tick.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(*server, "/org/heartbeat").size() >= answered + 2; }, kHeldMs))
        << "the heartbeat goes on once the held one is answered";
    // A slow answer is not the end of the session, so the user is told nothing.
    EXPECT_TRUE(messages.infos.isEmpty());
}

}  // namespace
