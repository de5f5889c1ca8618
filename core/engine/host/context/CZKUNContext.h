#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/engine/earth/CZKUNEarth.h"
#include "core/engine/api/IZKUNAppCall.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/engine/host/app/CZKUNAppProxy.h"
#include "core/engine/interaction/enginemgr/CZKUNEngineMgr.h"
#include "core/engine/scene/manager/CZKUNSceneManager.h"
#include "core/engine/scene/virline/CZKUNVirLine.h"
#include "core/engine/wrap/graph/CZKUNGraph.h"
#include "core/engine/wrap/image/CZKUNImageMgr.h"

namespace ZKSmartUnigine {

// The managers exist from construction to destruction, whether or not the
// engine runs. The managers are destroyed before the application proxy, which
// shuts the engine down, so their engine objects go while the engine runs.
class CZKUNContext : public IZKUNContext {
public:
    CZKUNContext();
    ~CZKUNContext() override;

    // Run by the director right after construction: a null host succeeds and
    // leaves the engine to StartEngine; otherwise the engine starts in the
    // host's window (false when it cannot, the engine's log says why).
    bool StartOnHost(IZKUNAppCall* host);

    bool StartEngine(int argc, char** argv) override;
    IZKUNEarth* GetEarth() override;
    IZKUNEngineMgr* GetEngineMgr() override;
    IZKUNSceneManager* GetSceneManager() override;
    IZKUNImageMgr* GetImageMgr() override;
    // Names that cannot travel inside one quoted console argument (a double
    // quote, a control character, a leading or trailing blank) are refused and logged.
    void LoadWorld(const std::wstring& name) override;
    bool LoadObjMgrNode(const std::wstring& folder) override;
    void UnloadObjMgrNode(const std::wstring& folder) override;
    bool IsObjMgrNodeLoaded(const std::wstring& folder) override;
    void SetSplashFlag(bool flag) override;
    // The per-frame hook: while a world set-up is pending and the engine reports
    // the world asked for, the world is set up and observers get OnWorldLoaded;
    // then, every frame, OnUpdate. Observers added during a notification are
    // told from the next one; removed ones are not told again.
    void Update() override;
    bool PackNodeFile(const std::vector<CZKUNGraph>& graphs, const std::wstring& folder) override;
    bool ImportVectorDataset(const std::wstring& datasetPath, const std::wstring& target,
                             const std::wstring& folder) override;
    bool ExportModel(
        const std::vector<std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>>& objects,
        const std::vector<std::wstring>& names, const std::wstring& target, const std::wstring& folder,
        bool engineNormals) override;
    bool BuildMeshFromModel(
        const std::wstring& path,
        std::map<ZKSmartPyramid::SZKTLSurfaceIndex, ZKSmartPyramid::SZKTLTrangleGether>& surfaces) override;
    void AddObserver(IZKUNContextObserver* observer) override;
    void RemoveObserver(IZKUNContextObserver* observer) override;
    void ShowTestLine() override;
    void HideTestLine() override;
    void DoNothing() override;
    void LogMessage(const std::wstring& text) override;

private:
    void Notify(void (IZKUNContextObserver::*event)());

    std::unique_ptr<CZKUNAppProxy> m_app;
    std::unique_ptr<CZKUNEngineMgr> m_engineMgr;
    std::unique_ptr<CZKUNEarth> m_earth;
    std::unique_ptr<CZKUNSceneManager> m_sceneMgr;
    std::unique_ptr<CZKUNImageMgr> m_imageMgr;
    bool m_worldDirty = true;
    // The world the pending set-up waits for; empty for the startup world.
    std::wstring m_pendingWorld;
    std::set<IZKUNContextObserver*> m_observers;
    // Goes before the scene manager, whose material its quad uses.
    std::unique_ptr<CZKUNVirLine> m_testLine;
};

}  // namespace ZKSmartUnigine
