#include "framework/sdk/CSDKManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"

namespace HalvoSDK {

bool CSDKManager::Init() {
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    if (!m_config.Load(folder + QStringLiteral("/SDKConfig.json"))) {
        qWarning() << "SDK: load config failed";
        return false;
    }
    int id = 0;
    if (!m_plugins.Load(folder + QLatin1Char('/') + m_config.GetDllName(), id)) {
        qWarning() << "SDK: load plugin failed";
        return false;
    }
    auto* plugin = static_cast<IHalvoSDKPlugin*>(m_plugins.Resolve(id, QStringLiteral("GetHalvoSDKPlugin")));
    if (!plugin) {
        qWarning() << "SDK: load instance failed";
        return false;
    }
    m_pSDKPlugin = plugin;
    if (!m_pSDKPlugin->Init()) {
        qWarning() << "SDK: plugin init failed";
        return false;
    }
    wirePlugin();
    return true;
}

// The plug-in's managers learn their plug-in in this order; then the plug-in
// gets the web view manager, which learns the plug-in and starts the web engine.
void CSDKManager::wirePlugin() {
    m_pSDKPlugin->GetLoginMgr()->SetSDKPlugin(m_pSDKPlugin);
    m_pSDKPlugin->GetVxmMgr()->SetSDKPlugin(m_pSDKPlugin);
    m_pSDKPlugin->GetProjectInfoMgr()->SetSDKPlugin(m_pSDKPlugin);
    if (IMessageMgr* messages = m_pSDKPlugin->GetMessageMgr()) messages->SetSDKPlugin(m_pSDKPlugin);
    m_pSDKPlugin->SetWebMgr(&m_webViewMgr);
    if (IWebMgr* web = m_pSDKPlugin->GetWebMgr()) {
        web->SetSDKPlugin(m_pSDKPlugin);
        web->InitWebEngine();
    }
}

void CSDKManager::UnInit() {
    if (!m_pSDKPlugin) return;
    if (IWebMgr* web = m_pSDKPlugin->GetWebMgr()) web->CloseWebView();
    m_pSDKPlugin->UnInit();
    m_pSDKPlugin->Release();
    m_pSDKPlugin = nullptr;
}

}  // namespace HalvoSDK
