#pragma once

// The home plug-in's application object: the session's properties, the
// model database's start, and the registry of the home page's managers by
// level, through which every part of the plug-in reaches the others.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "plugins/home/IMgrObj.h"

class QQmlContext;

namespace HalvoSDK {
class IHalvoSDKPlugin;
struct CHalvoSession;
}  // namespace HalvoSDK

namespace HalvoEditor {

class CFrameWindow;

class CHomeApp {
public:
    static CHomeApp& GetInstance();

    void SetSDKPlugin(HalvoSDK::IHalvoSDKPlugin* plugin) { m_sdkPlugin = plugin; }
    HalvoSDK::IHalvoSDKPlugin* GetSDKPlugin() const { return m_sdkPlugin; }
    void SetFrameWindow(CFrameWindow* window) { m_frameWindow = window; }
    CFrameWindow* GetFrameWindow() const { return m_frameWindow; }

    // True when the session was taken and every manager created and started.
    bool Init(const HalvoSDK::CHalvoSession& session);
    // Stops every manager in ascending level and empties the registry.
    void UnInit();
    void RegisterContext(QQmlContext* context);
    void OnViewReady();

    // The manager of class T at the lowest level that holds one; null when
    // none does. For use within one call: UnInit or AddMgr lets managers go.
    template <class T>
    T* GetMgr() const {
        return GetMgrHandle<T>().lock().get();
    }
    // The same as a handle to keep: it expires once the registry lets the manager go.
    template <class T>
    std::weak_ptr<T> GetMgrHandle() const {
        for (const auto& [level, managers] : m_registry) {
            const auto found = managers.find(std::type_index(typeid(T)));
            if (found != managers.end()) return std::static_pointer_cast<T>(found->second);
        }
        return {};
    }
    // Creates a T from the arguments and stores it under (level, T), releasing
    // one stored there before.
    template <class T, class... Args>
    T* AddMgr(std::uint8_t level, Args&&... args) {
        auto manager = std::make_shared<T>(std::forward<Args>(args)...);
        m_registry[level][std::type_index(typeid(T))] = manager;
        return manager.get();
    }
    // Every manager, levels ascending; visit must not add or remove managers.
    void ForEachMgr(const std::function<void(IMgrObj*)>& visit) const;

private:
    CHomeApp() = default;
    void CreateManagers();

    std::map<std::uint8_t, std::unordered_map<std::type_index, std::shared_ptr<IMgrObj>>> m_registry;
    CFrameWindow* m_frameWindow = nullptr;
    HalvoSDK::IHalvoSDKPlugin* m_sdkPlugin = nullptr;
};

}  // namespace HalvoEditor
