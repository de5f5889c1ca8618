#pragma once

#include <string>

namespace HalvoSDK {

class ILoginMgr;
class IMessageMgr;
class IProjectInfoMgr;
class IVxmMgr;
class IWebMgr;

// The SDK plug-in: login, projects and updater of the main editor, handed out
// by its library's export GetHalvoSDKPlugin (the same object at every call).
// The operations keep this order; the web manager lives in the interface.
class IHalvoSDKPlugin {
public:
    // Creates the plug-in's managers, replacing earlier ones; after it the
    // login, project-information and project-data getters return non-null.
    virtual bool Init() = 0;
    virtual bool UnInit() = 0;
    virtual void Release() = 0;
    virtual std::wstring GetVersion() = 0;
    virtual ILoginMgr* GetLoginMgr() = 0;
    virtual IProjectInfoMgr* GetProjectInfoMgr() = 0;
    virtual IVxmMgr* GetVxmMgr() = 0;
    virtual IMessageMgr* GetMessageMgr() { return nullptr; }
    virtual IWebMgr* GetWebMgr() { return m_pWebMgr; }
    virtual void SetWebMgr(IWebMgr* webMgr) { m_pWebMgr = webMgr; }
    virtual ~IHalvoSDKPlugin() = default;

protected:
    IWebMgr* m_pWebMgr = nullptr;  // not owned
};

// The C export of the SDK plug-in library: extern "C" HalvoSDK::IHalvoSDKPlugin* GetHalvoSDKPlugin();
using GetHalvoSDKPluginFunc = IHalvoSDKPlugin* (*)();

}  // namespace HalvoSDK
