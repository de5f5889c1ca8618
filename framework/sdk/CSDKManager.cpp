/*
 * Starts the SDK plug-in that the configuration names and ends it again. Init leads from the
 * configuration to the library, to the plug-in object and its own start, and wires the managers
 * last, so they only ever meet a started plug-in.
 */
#include "framework/sdk/CSDKManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"

namespace HalvoSDK {

// Returns false so that a step of Init can warn, keep the reason and leave in one statement.
bool CSDKManager::Fail(const char* warning, const QString& reason) {
    qWarning() << warning;
    m_lastError = reason;
    return false;
}

bool CSDKManager::Init() {
    m_lastError.clear();
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    const QString configPath = folder + QStringLiteral("/SDKConfig.json");
    if (!m_config.Load(configPath)) return Fail("SDK: load config failed", "cannot read " + configPath);
    int id = 0;
    const QString library = folder + QLatin1Char('/') + m_config.GetDllName();
    if (!m_plugins.Load(library, id)) return Fail("SDK: load plugin failed", "cannot load " + library);
    // The entry's result arrives as a void pointer, so the cast is right only if the library
    // returns exactly an IHalvoSDKPlugin pointer.
    auto* plugin = static_cast<IHalvoSDKPlugin*>(m_plugins.Resolve(id, QStringLiteral("GetHalvoSDKPlugin")));
    if (!plugin) return Fail("SDK: load instance failed", library + " has no GetHalvoSDKPlugin");
    // Set before the plug-in starts, so after a failed start UnInit still ends and releases it.
    m_pSDKPlugin = plugin;
    if (!m_pSDKPlugin->Init()) return Fail("SDK: plugin init failed", library + " did not start");
    wirePlugin();
    return true;
}

// The plug-in's managers learn their plug-in in this order; then the plug-in
// gets the web view manager, which learns the plug-in and starts the web engine.
void CSDKManager::wirePlugin() {
    m_pSDKPlugin->GetLoginMgr()->SetSDKPlugin(m_pSDKPlugin);
    m_pSDKPlugin->GetVxmMgr()->SetSDKPlugin(m_pSDKPlugin);
    m_pSDKPlugin->GetProjectInfoMgr()->SetSDKPlugin(m_pSDKPlugin);
    // The message and web managers may be null; the three managers above are used unchecked, so a
    // plug-in has to supply them.
    if (IMessageMgr* messages = m_pSDKPlugin->GetMessageMgr()) messages->SetSDKPlugin(m_pSDKPlugin);
    m_pSDKPlugin->SetWebMgr(&m_webViewMgr);
    if (IWebMgr* web = m_pSDKPlugin->GetWebMgr()) {
        web->SetSDKPlugin(m_pSDKPlugin);
        web->InitWebEngine();
    }
}

void CSDKManager::UnInit() {
    if (!m_pSDKPlugin) return;
    // Comes first because the web manager is reached through the plug-in, which must not be used
    // after Release.
    if (IWebMgr* web = m_pSDKPlugin->GetWebMgr()) web->CloseWebView();
    m_pSDKPlugin->UnInit();
    m_pSDKPlugin->Release();
    m_pSDKPlugin = nullptr;
}

}  // namespace HalvoSDK
