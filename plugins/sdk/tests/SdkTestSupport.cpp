/*
 * Gives the SDK tests a private configuration folder, a local cloud service, a demo login and a
 * search of the visible item tree. The helpers chain: the address of the server from startCloud
 * goes to demoSession, which runs both logins through logInDemo, and the session it yields goes to
 * takeSession. The assertion helpers return at the first failure they detect, with its reason as
 * the message.
 */
#include <gtest/gtest.h>

#include "plugins/sdk/tests/SdkTestSupport.h"

#include <QNetworkCookie>
#include <QObject>
#include <QQuickItem>

#include <cstdlib>

#include "framework/sdk/SDKObservers.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/sdk/CLoginActor.h"
#include "plugins/sdk/CLoginMgr.h"
#include "plugins/sdk/SdkHttp.h"
#include "testing/qt/QtTestApp.h"

void useTemporaryConfigFolder() {
    // Static, so the folder object lives until the program ends and a later call sets the same
    // path again.
    static TempDir folder("sdk_config");
    setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
}

std::unique_ptr<LocalCloud::testing::ServerProcess> startCloud(const std::string& extraSeed) {
    std::string seed = LocalCloud::testing::TestSeed();
    if (!extraSeed.empty()) {
        // The additions are members of the seed's top object.
        seed.erase(seed.find_last_of('}'));
        // Erasing from the last brace also drops whatever follows it: {"a":1} with "b":2 added
        // becomes {"a":1,"b":2}. The addition therefore comes without braces of its own.
        seed += "," + extraSeed + "}";
    }
    return std::make_unique<LocalCloud::testing::ServerProcess>(seed);
}

QString urlOf(const LocalCloud::testing::ServerProcess& server) {
    return QString::fromStdString(server.Url());
}

::testing::AssertionResult logInDemo(HalvoPlugin::CLoginActor& actor, const QString& url) {
    const QString error = actor.login("demo", "demo123", url, "");
    if (!error.isEmpty()) return ::testing::AssertionFailure() << error.toStdString();
    actor.onLogin(url, "1001", "Demo");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult demoSession(const QString& url, HalvoSDK::CHalvoSession& session) {
    HalvoPlugin::CLoginMgr login;
    struct Keep : HalvoSDK::ILoginObserver {
        void OnLogin(const HalvoSDK::CHalvoSession& s) override { session = s; }
        void OnLoginFailed() override {}
        HalvoSDK::CHalvoSession session;
    } keep;
    login.actor()->AddObserver(&keep);
    const auto loggedIn = logInDemo(*login.actor(), url);
    if (!loggedIn) return loggedIn;
    login.actor()->onShowHome();
    session = keep.session;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult takeSession(HalvoSDK::IProjectInfoMgr& projects, const HalvoSDK::CHalvoSession& session) {
    projects.ReflushProjOrgInfo(session, QStringLiteral("sdk tests"));
    QObject receiver;
    // The reason is empty on success too, so a separate flag tells an arrived tree from one still
    // awaited.
    bool arrived = false;
    QString reason;
    projects.WhenOrgTreeReady(&receiver, [&](const QString& why) {
        arrived = true;
        reason = why;
    });
    if (!waitUntil([&] { return arrived; }, 30000)) return ::testing::AssertionFailure() << "no tree in 30 s";
    if (!reason.isEmpty()) return ::testing::AssertionFailure() << reason.toStdString();
    return ::testing::AssertionSuccess();
}

void forgetCookies() {
    HalvoPlugin::SetAllCookies({});
}

QQuickItem* shownItem(QQuickItem* under, const QString& name) {
    for (QQuickItem* child : under->childItems()) {
        // A hidden item is skipped together with its whole subtree. The search is depth first, and
        // the starting item itself is not tested.
        if (!child->isVisible()) continue;
        if (child->objectName() == name) return child;
        if (QQuickItem* found = shownItem(child, name)) return found;
    }
    return nullptr;
}
