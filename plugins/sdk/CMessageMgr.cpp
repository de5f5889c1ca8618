/*
 * Passes each message to the observers in the order of its call: the text is copied first, so
 * every observer gets the same words even if the caller's string changes meanwhile.
 */
#include "plugins/sdk/CMessageMgr.h"

namespace HalvoPlugin {

void CMessageMgr::Info(const QString& text) {
    const QString copy = text;
    NotifyObservers([&copy](HalvoSDK::IMessageObserver* observer) { observer->OnInfo(copy); });
}

void CMessageMgr::Warn(const QString& text) {
    const QString copy = text;
    NotifyObservers([&copy](HalvoSDK::IMessageObserver* observer) { observer->OnWarn(copy); });
}

void CMessageMgr::Error(const QString& text) {
    const QString copy = text;
    NotifyObservers([&copy](HalvoSDK::IMessageObserver* observer) { observer->OnError(copy); });
}

}  // namespace HalvoPlugin
