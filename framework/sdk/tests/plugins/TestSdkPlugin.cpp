// An SDK plug-in for the SDK manager tests. Every call it receives goes into a
// journal that its export SdkTestJournal hands out. SDK_PLUGIN_INIT_FAILS makes
// Init fail, SDK_PLUGIN_MESSAGES gives it a message manager, SDK_PLUGIN_ENTRY
// exports GetHalvoSDKPlugin.
#include <QStringList>

#include <memory>

#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"

namespace {

// The one list that TestPlugin, its managers and SdkTestJournal share. It is built on the first
// call, so it is ready whenever the first entry arrives, and nothing here empties it: entries pile
// up in call order.
QStringList& journal() {
    static QStringList entries;
    return entries;
}

// Stands in for whichever manager interface it is given, so one template serves them all. The name
// prefixes its journal entry: "login" yields "login.SetSDKPlugin".
template <class Interface>
class Manager : public Interface {
public:
    explicit Manager(const char* name) : name_(name) {}
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return plugin_; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin* plugin) override {
        journal() << name_ + ".SetSDKPlugin";
        plugin_ = plugin;
    }

private:
    QString name_;
    // Borrowed and handed back as it came; null until SetSDKPlugin is called.
    HalvoSDK::IHalvoSDKPlugin* plugin_ = nullptr;
};

class TestPlugin : public HalvoSDK::IHalvoSDKPlugin {
public:
    bool Init() override {
        journal() << "Init";
        login_ = std::make_unique<Manager<HalvoSDK::ILoginMgr>>("login");
        projects_ = std::make_unique<Manager<HalvoSDK::IProjectInfoMgr>>("projects");
        vxm_ = std::make_unique<Manager<HalvoSDK::IVxmMgr>>("vxm");
        messages_ = std::make_unique<Manager<HalvoSDK::IMessageMgr>>("messages");
        // The managers are made before the result is decided, so a failing Init still leaves them
        // in place for the getters.
        return !SDK_PLUGIN_INIT_FAILS;
    }
    bool UnInit() override {
        journal() << "UnInit";
        // From here GetLoginMgr returns null until the next Init; a pointer fetched earlier
        // dangles.
        login_.reset();
        projects_.reset();
        vxm_.reset();
        return true;
    }
    // Only records the call: the plug-in is a static object, so there is nothing to delete.
    void Release() override { journal() << "Release"; }
    std::wstring GetVersion() override { return L"1.0.0"; }
    HalvoSDK::ILoginMgr* GetLoginMgr() override { return login_.get(); }
    HalvoSDK::IProjectInfoMgr* GetProjectInfoMgr() override { return projects_.get(); }
    HalvoSDK::IVxmMgr* GetVxmMgr() override { return vxm_.get(); }
#if SDK_PLUGIN_MESSAGES
    HalvoSDK::IMessageMgr* GetMessageMgr() override { return messages_.get(); }
#endif
    void SetWebMgr(HalvoSDK::IWebMgr* webMgr) override {
        journal() << "SetWebMgr";
        // The interface keeps its own handling; the override only adds the journal entry.
        IHalvoSDKPlugin::SetWebMgr(webMgr);
    }

private:
    std::unique_ptr<HalvoSDK::ILoginMgr> login_;
    std::unique_ptr<HalvoSDK::IProjectInfoMgr> projects_;
    std::unique_ptr<HalvoSDK::IVxmMgr> vxm_;
    std::unique_ptr<HalvoSDK::IMessageMgr> messages_;
};

}  // namespace

#if SDK_PLUGIN_ENTRY
// Each call returns the same static object, which the caller must not delete. C linkage keeps the
// name unmangled for a lookup by name.
extern "C" HalvoSDK::IHalvoSDKPlugin* GetHalvoSDKPlugin() {
    static TestPlugin plugin;
    return &plugin;
}
#endif

// Gives out the live list, not a copy; the caller has to cast the pointer back to QStringList.
extern "C" void* SdkTestJournal() { return &journal(); }
