/*
 * Joins the plug-in's message interface to the generic observer list, so whoever reports a text
 * needs to know none of its receivers.
 */
#pragma once

#include "framework/sdk/SDKObservers.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "framework/utility/ISubject.h"

namespace HalvoPlugin {

// Broadcasts the plug-in's messages for the user to its observers.
class CMessageMgr : public HalvoSDK::IMessageMgr, public NWUTILITY::ISubject<HalvoSDK::IMessageObserver> {
public:
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return m_pPlugin; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin* plugin) override { m_pPlugin = plugin; }
    void Info(const QString& text) override;
    void Warn(const QString& text) override;
    void Error(const QString& text) override;
    void AddObserver(HalvoSDK::IMessageObserver* observer) override { ISubject::AddObserver(observer, 5); }
    // The qualified name matters: an unqualified call would find this override again and recurse
    // without end.
    void RemoveObserver(HalvoSDK::IMessageObserver* observer) override { ISubject::RemoveObserver(observer); }

private:
    HalvoSDK::IHalvoSDKPlugin* m_pPlugin = nullptr;  // not owned
};

}  // namespace HalvoPlugin
