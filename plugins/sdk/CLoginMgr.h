#pragma once

#include <QQuickView>

#include "framework/sdk/SDKPluginManagers.h"

namespace HalvoPlugin {

class CLoginActor;

// The login manager: the frameless login window and its actor.
class CLoginMgr : public HalvoSDK::ILoginMgr {
public:
    CLoginMgr();
    ~CLoginMgr() override;
    CLoginMgr(const CLoginMgr&) = delete;
    CLoginMgr& operator=(const CLoginMgr&) = delete;

    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return m_pPlugin; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin* plugin) override { m_pPlugin = plugin; }
    HalvoSDK::ILoginActor* GetLoginActor() override;
    // With exactly one program argument the login runs from it without a
    // window; otherwise the login window shows.
    void ShowLogin() override;

    QQuickView& window() { return m_view; }
    CLoginActor* actor() { return m_pActor; }

private:
    QQuickView m_view;
    CLoginActor* m_pActor;  // owned
    HalvoSDK::IHalvoSDKPlugin* m_pPlugin = nullptr;
};

}  // namespace HalvoPlugin
