#pragma once

// The home plug-in's entry for the main program: started with the SDK
// plug-in and the login session, it shows the home window; ended before the
// program quits.
#include <memory>

namespace HalvoSDK {
class IHalvoSDKPlugin;
struct CHalvoSession;
}  // namespace HalvoSDK

class HalvoHomePlugin {
public:
    HalvoHomePlugin();
    ~HalvoHomePlugin();
    HalvoHomePlugin(const HalvoHomePlugin&) = delete;
    HalvoHomePlugin& operator=(const HalvoHomePlugin&) = delete;

    // Shows no window when the session is refused or the model database does not start.
    void Init(HalvoSDK::IHalvoSDKPlugin* plugin, const HalvoSDK::CHalvoSession& session);
    void UnInit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
