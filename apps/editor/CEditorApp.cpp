/*
 * Drives the editor from launch to shutdown through a single controller object. Start must come
 * first, as OnStarted uses the manager it makes, and OnStarted keeps the plug-in pointer on which
 * the login handling relies. A login comes back through CLoginObserver, which looks up the
 * controller by GetInstance. The home plug-in is made only in the organisation tree's callback, so
 * it is absent between a login and that callback.
 */
#include "apps/editor/CEditorApp.h"

#include <QObject>
#include <QString>

#include "apps/editor/CLoginObserver.h"
#include "framework/sdk/CHalvoSession.h"
#include "framework/editorshared/CommonPlugin.h"
#include "framework/sdk/CSDKManager.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/HalvoHomePlugin.h"

namespace HalvoEditor {

void CLoginObserver::OnLogin(const HalvoSDK::CHalvoSession& session) { CEditorApp::GetInstance().OnLogin(session); }

CEditorApp& CEditorApp::GetInstance() {
    static CEditorApp instance;
    return instance;
}

CEditorApp::CEditorApp() = default;

// The members go in reverse order: the home plug-in, the SDK manager, the login observer.
CEditorApp::~CEditorApp() = default;

bool CEditorApp::Start() {
    EditorShared::CommonPlugin::init();
    m_sdkManager = std::make_unique<HalvoSDK::CSDKManager>();
    if (!m_sdkManager->Init()) return false;
    m_loginObserver = std::make_unique<CLoginObserver>();
    return true;
}

void CEditorApp::OnStarted() {
    HalvoSDK::IHalvoSDKPlugin* plugin = m_sdkManager->GetSDKPlugin();
    if (!plugin) return;
    m_sdkPlugin = plugin;
    HalvoSDK::ILoginMgr* login = plugin->GetLoginMgr();
    login->GetLoginActor()->AddObserver(m_loginObserver.get());
    login->ShowLogin();
}

void CEditorApp::OnLogin(const HalvoSDK::CHalvoSession& session) {
    // An earlier home plug-in ends (its managers leave the SDK's observers and
    // its tasks stop) before the new session's tree is asked for.
    if (m_homePlugin) m_homePlugin->UnInit();
    m_homePlugin.reset();
    m_orgTreeReceiver = std::make_unique<QObject>();
    HalvoSDK::IProjectInfoMgr* info = m_sdkPlugin->GetProjectInfoMgr();
    info->ReflushProjOrgInfo(session, QString::fromLatin1(CAsyncWorker::kScope));
    // The session is captured by value because the callback may run after OnLogin has returned. A
    // non-empty reason means the tree failed; the home plug-in is started first even then, so the
    // message has a page to appear on.
    info->WhenOrgTreeReady(m_orgTreeReceiver.get(), [this, session](const QString& reason) {
        m_homePlugin = std::make_unique<HalvoHomePlugin>();
        m_homePlugin->Init(m_sdkPlugin, session);
        if (reason.isEmpty()) return;
        if (HalvoSDK::IMessageMgr* messages = m_sdkPlugin->GetMessageMgr())
            messages->Error(QStringLiteral("组织结构加载失败：") + reason);
    });
}

void CEditorApp::Stop() {
    // The login actor holds a raw pointer to the observer, so it is taken off the list before it
    // is destroyed and while the plug-in is still up.
    if (m_sdkPlugin && m_loginObserver) m_sdkPlugin->GetLoginMgr()->GetLoginActor()->RemoveObserver(m_loginObserver.get());
    m_loginObserver.reset();
    m_orgTreeReceiver.reset();
    if (m_homePlugin) {
        m_homePlugin->UnInit();
        m_homePlugin.reset();
    }
    if (m_sdkManager) {
        m_sdkManager->UnInit();
        m_sdkManager.reset();
    }
    m_sdkPlugin = nullptr;
    EditorShared::CommonPlugin::unInit();
}

}  // namespace HalvoEditor
