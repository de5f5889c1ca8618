#pragma once

#include "framework/sdk/SDKObservers.h"

namespace HalvoEditor {

// Passes a login's session to the main program's controller.
class CLoginObserver : public HalvoSDK::ILoginObserver {
public:
    void OnLogin(const HalvoSDK::CHalvoSession& session) override;
    void OnLoginFailed() override {}
};

}  // namespace HalvoEditor
