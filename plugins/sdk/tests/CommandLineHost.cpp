// A program started the way a launcher starts the editor, with one login
// argument: it shows the session the login hands over on standard output,
// and whether the password's digest is still in its environment then.
#include <QGuiApplication>
#include <QTextStream>

#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/CommandLineLogin.h"
#include "framework/sdk/SDKObservers.h"
#include "plugins/sdk/CLoginMgr.h"

// The offscreen platform keeps its screen until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt5Gui.so\n";
}

namespace {

class PrintSession : public HalvoSDK::ILoginObserver {
public:
    void OnLogin(const HalvoSDK::CHalvoSession& session) override {
        QTextStream(stdout) << "loginName=" << QString::fromStdWString(session.loginName)
                            << " epId=" << QString::fromStdWString(session.extras.at(L"epId"))
                            << " passwordInEnvironment="
                            << (qEnvironmentVariableIsSet(HalvoSDK::kLoginPasswordVariable) ? "yes" : "no") << "\n";
        handed = true;
    }
    void OnLoginFailed() override {}
    bool handed = false;
};

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    PrintSession observer;
    HalvoPlugin::CLoginMgr login;
    login.GetLoginActor()->AddObserver(&observer);
    login.ShowLogin();
    if (observer.handed) return login.window().isVisible() ? 4 : 0;
    // A failed login has asked the application to quit.
    return app.exec() + 10;
}
