// The library's export: the one plug-in object of the process.
#include "plugins/sdk/CBimPlugin.h"

extern "C" __attribute__((visibility("default"))) HalvoSDK::IHalvoSDKPlugin* GetHalvoSDKPlugin() {
    static HalvoPlugin::CBimPlugin plugin;
    return &plugin;
}
