#pragma once

#include <QString>

#include <memory>
#include <string>

#include "framework/sdk/CHalvoSession.h"
#include "platform/cloud/testing/ServerProcess.h"
#include "testing/TempDir.h"

class QNetworkCookie;
class QQuickItem;

namespace HalvoPlugin {
class CLoginActor;
}

namespace HalvoSDK {
class IProjectInfoMgr;
}

// The user configuration folder of a test program (the login key lives
// there): a temporary one, set before anything asks for it.
void useTemporaryConfigFolder();

// The local cloud service of a test, with the test seed plus what the test adds.
std::unique_ptr<LocalCloud::testing::ServerProcess> startCloud(const std::string& extraSeed = {});

QString urlOf(const LocalCloud::testing::ServerProcess& server);

// The form login and the enterprise login of "demo" at enterprise 1001; false
// with the failure when the form login fails.
::testing::AssertionResult logInDemo(HalvoPlugin::CLoginActor& actor, const QString& url);

// Logs "demo" in through a login manager of its own, as the login window
// would, and gives the session its observers receive once home is shown.
::testing::AssertionResult demoSession(const QString& url, HalvoSDK::CHalvoSession& session);

// Hands the session to the project information in the tests' task scope and
// waits until its organisation tree has arrived; a failure names the reason.
::testing::AssertionResult takeSession(HalvoSDK::IProjectInfoMgr& projects, const HalvoSDK::CHalvoSession& session);

// Empties the plug-in's shared cookie jar, so that a test starts logged out.
void forgetCookies();

// A visible item below the given one by its name, rows of views and popups included.
QQuickItem* shownItem(QQuickItem* under, const QString& name);
