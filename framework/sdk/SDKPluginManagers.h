#pragma once

namespace HalvoSDK {

class IHalvoSDKPlugin;

// What the SDK manager wires of each manager of the SDK plug-in: the back
// pointer to the plug-in. The plug-in's own operations extend these interfaces.
class ISDKPluginManager {
public:
    virtual ~ISDKPluginManager() = default;
    virtual IHalvoSDKPlugin* GetSDKPlugin() = 0;
    virtual void SetSDKPlugin(IHalvoSDKPlugin* plugin) = 0;
};

// The login window and its actor.
class ILoginMgr : public ISDKPluginManager {};
// Organisation tree, company and project lists, heartbeat.
class IProjectInfoMgr : public ISDKPluginManager {};
// The project-data (BIM model) dialog.
class IVxmMgr : public ISDKPluginManager {};
// The message broadcaster.
class IMessageMgr : public ISDKPluginManager {};

}  // namespace HalvoSDK
