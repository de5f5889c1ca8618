#pragma once

#include "framework/sdk/IHalvoSDKPlugin.h"

namespace HalvoPlugin {

// The SDK plug-in object: owns the login, project-information, project-data
// and message managers, which exist from Init on.
class CBimPlugin : public HalvoSDK::IHalvoSDKPlugin {
public:
    CBimPlugin() = default;
    ~CBimPlugin() override;
    CBimPlugin(const CBimPlugin&) = delete;
    CBimPlugin& operator=(const CBimPlugin&) = delete;

    bool Init() override;
    // Ends the login, project-information and project-data managers; the
    // message manager stays until the object goes.
    bool UnInit() override;
    void Release() override {}
    std::wstring GetVersion() override { return L"1.0.0"; }
    HalvoSDK::ILoginMgr* GetLoginMgr() override { return m_pLoginMgr; }
    HalvoSDK::IProjectInfoMgr* GetProjectInfoMgr() override { return m_pProjectInfoMgr; }
    HalvoSDK::IVxmMgr* GetVxmMgr() override { return m_pVxmMgr; }
    HalvoSDK::IMessageMgr* GetMessageMgr() override { return m_pMessageMgr; }

private:
    HalvoSDK::ILoginMgr* m_pLoginMgr = nullptr;              // owned
    HalvoSDK::IProjectInfoMgr* m_pProjectInfoMgr = nullptr;  // owned
    HalvoSDK::IVxmMgr* m_pVxmMgr = nullptr;                  // owned
    HalvoSDK::IMessageMgr* m_pMessageMgr = nullptr;          // owned
};

}  // namespace HalvoPlugin
