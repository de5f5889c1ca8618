#pragma once

#include <QString>

#include "framework/sdk/CPluginMgr.h"
#include "framework/sdk/CSDKConfig.h"
#include "framework/sdk/CWebViewMgr.h"
#include "framework/sdk/ISDKManager.h"

namespace HalvoSDK {

// The SDK manager of a program: made and initialised once the application
// exists, on the user-interface thread.
class CSDKManager : public ISDKManager {
public:
    CSDKManager() = default;
    ~CSDKManager() override = default;
    CSDKManager(const CSDKManager&) = delete;
    CSDKManager& operator=(const CSDKManager&) = delete;

    // Reads SDKConfig.json beside the program, loads the library its
    // "dllName" names, takes the plug-in from its GetHalvoSDKPlugin, starts it
    // and wires its managers and this manager's web view manager. False, with
    // a warning, at the first step that fails; nothing is undone.
    bool Init() override;
    // Closes the web view and ends the plug-in; its library stays loaded.
    void UnInit() override;
    IHalvoSDKPlugin* GetSDKPlugin() override { return m_pSDKPlugin; }
    void SetSDKPlugin(IHalvoSDKPlugin* plugin) override { m_pSDKPlugin = plugin; }
    ISDKConfig* GetSDKConfig() override { return &m_config; }
    IPluginMgr* GetPluginMgr() override { return &m_plugins; }
    // Why the last Init failed: the file or step that failed; empty after a start.
    const QString& LastError() const { return m_lastError; }

private:
    void wirePlugin();
    bool Fail(const char* warning, const QString& reason);

    CWebViewMgr m_webViewMgr;
    CSDKConfig m_config;
    CPluginMgr m_plugins;
    IHalvoSDKPlugin* m_pSDKPlugin = nullptr;  // lives in its library
    QString m_lastError;
};

}  // namespace HalvoSDK
