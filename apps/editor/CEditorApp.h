#pragma once

#include <memory>

class HalvoHomePlugin;
class QObject;

namespace HalvoSDK {
class CSDKManager;
class IHalvoSDKPlugin;
class ILoginObserver;
struct CHalvoSession;
}  // namespace HalvoSDK

namespace HalvoEditor {

// The main program's controller: the SDK manager with its SDK plug-in, the
// login observer and, once a user has logged in, the home plug-in.
class CEditorApp {
public:
    static CEditorApp& GetInstance();
    ~CEditorApp();
    CEditorApp(const CEditorApp&) = delete;
    CEditorApp& operator=(const CEditorApp&) = delete;

    // Starts the editor common library and the SDK manager, which loads the
    // SDK plug-in; false when the manager does not start (it logs why).
    bool Start();
    // Registers the login observer with the plug-in's login actor and shows
    // the login (the window, or a login from the command line).
    void OnStarted();
    // Ends an earlier home plug-in, hands the session to the plug-in's
    // project information and, once its organisation tree has arrived,
    // starts a new home plug-in with it; a tree that could not be had is
    // reported on the home page with its reason.
    void OnLogin(const HalvoSDK::CHalvoSession& session);
    // Ends the home plug-in, the SDK manager and the common library, in this order.
    void Stop();

private:
    CEditorApp();

    std::unique_ptr<HalvoSDK::ILoginObserver> m_loginObserver;
    std::unique_ptr<HalvoSDK::CSDKManager> m_sdkManager;
    std::unique_ptr<HalvoHomePlugin> m_homePlugin;
    // Receives the organisation tree of the last login; a later login replaces it.
    std::unique_ptr<QObject> m_orgTreeReceiver;
    HalvoSDK::IHalvoSDKPlugin* m_sdkPlugin = nullptr;  // lives in its library
};

}  // namespace HalvoEditor
