// An SDK plug-in for the SDK bridge's tests: it keeps the session it is
// handed and the calls it gets in a journal that its export
// EditorSdkTestJournal hands out, knows one BIM project's name and has an
// organisation of one department.
#include <QStringList>

#include <memory>

#include "framework/sdk/CHalvoSession.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"

namespace {

// The function-local static makes one list per loaded library, and its address stays the same
// while the library is loaded. Tests may therefore keep the pointer and clear the list between
// steps.
QStringList& journal() {
    static QStringList entries;
    return entries;
}

QString text(const std::wstring& value) { return QString::fromStdWString(value); }

// Supplies the plug-in accessors that the manager interfaces share, so each test manager adds only
// its own calls. The plug-in pointer is not owned and is null until it is set.
template <class Interface>
class Manager : public Interface {
public:
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() override { return m_plugin; }
    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin* plugin) override { m_plugin = plugin; }

private:
    HalvoSDK::IHalvoSDKPlugin* m_plugin = nullptr;
};

class ProjectInfo : public Manager<HalvoSDK::IProjectInfoMgr> {
public:
    void ReflushProjOrgInfo(const HalvoSDK::CHalvoSession& s, const QString& scope) override {
        // One entry holds the whole session in a fixed order. WebObjectsTest compares the full
        // text, so a changed label or order must be changed there too. The flag prints as 0 or 1.
        journal() << "ReflushProjOrgInfo token=" + text(s.token) + " cookies=" + text(s.cookies) +
                         " server=" + text(s.serverAddr) + " sdk=" + text(s.sdkAddr) + " login=" +
                         text(s.loginName) + " ver=" + text(s.appVer) + " iot=" + text(s.iotToken) +
                         " bimkit=" + QString::number(s.isBimKit) + " extras=" + QString::number(s.extras.size()) +
                         " scope=" + scope;
    }
    bool GetOrgTree(HalvoSDK::TOrgNode& root) override {
        root = HalvoSDK::TOrgNode{};
        // The root stays without id and name, with one department below it; the bridge must still
        // take this for an organisation tree.
        root.children.push_back(HalvoSDK::TOrgNode{L"d1", L"设计部", false, {}});
        return true;
    }
};

class Vxm : public Manager<HalvoSDK::IVxmMgr> {
public:
    void RefreshOrgModel() override { journal() << "RefreshOrgModel"; }
    std::wstring GetValueByGuid(const std::wstring& guid) override {
        // Any other GUID gives empty text, which is how the tests see an unknown project.
        return guid == L"0f8e5c1a-2b3d-4e5f-8a9b-0c1d2e3f4a5b" ? L"教学楼模型" : L"";
    }
};

class TestPlugin : public HalvoSDK::IHalvoSDKPlugin {
public:
    // The managers exist only from here on; before Init the getters return null.
    bool Init() override {
        m_login = std::make_unique<Manager<HalvoSDK::ILoginMgr>>();
        m_info = std::make_unique<ProjectInfo>();
        m_vxm = std::make_unique<Vxm>();
        return true;
    }
    bool UnInit() override {
        journal() << "UnInit";
        return true;
    }
    // Nothing to free, since the plug-in is a static object and not allocated for the caller.
    void Release() override {}
    std::wstring GetVersion() override { return L"1.0.0"; }
    HalvoSDK::ILoginMgr* GetLoginMgr() override { return m_login.get(); }
    HalvoSDK::IProjectInfoMgr* GetProjectInfoMgr() override { return m_info.get(); }
    HalvoSDK::IVxmMgr* GetVxmMgr() override { return m_vxm.get(); }

private:
    std::unique_ptr<HalvoSDK::ILoginMgr> m_login;
    std::unique_ptr<HalvoSDK::IProjectInfoMgr> m_info;
    std::unique_ptr<HalvoSDK::IVxmMgr> m_vxm;
};

}  // namespace

// C linkage keeps the exported name plain, so it can be resolved by its text.
extern "C" HalvoSDK::IHalvoSDKPlugin* GetHalvoSDKPlugin() {
    static TestPlugin plugin;
    return &plugin;
}

// Handed out as void*, so the caller must cast it back to exactly QStringList*.
extern "C" void* EditorSdkTestJournal() { return &journal(); }
