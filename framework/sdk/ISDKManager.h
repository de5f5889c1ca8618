#pragma once

namespace HalvoSDK {

class IHalvoSDKPlugin;
class IPluginMgr;
class ISDKConfig;

// Loads the SDK plug-in named in SDKConfig.json and wires it into the editor.
class ISDKManager {
public:
    virtual bool Init() = 0;
    virtual void UnInit() = 0;
    virtual IHalvoSDKPlugin* GetSDKPlugin() = 0;
    virtual void SetSDKPlugin(IHalvoSDKPlugin*) {}
    virtual ISDKConfig* GetSDKConfig() = 0;
    virtual IPluginMgr* GetPluginMgr() = 0;
    virtual ~ISDKManager() = default;
};

}  // namespace HalvoSDK
