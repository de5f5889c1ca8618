#pragma once

// The in-memory model of everything the model database has loaded: the open
// projects, their components and assemblies, the change tracking that
// SaveChange writes into the project stores, and the runtime services.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/project/CZKDBChangeGroup.h"
#include "core/db/project/CZKDBEngineSide.h"
#include "core/db/project/CZKDBTaskServ.h"
#include "core/db/project/CZKDBUpgradeMgr.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "core/engine/api/IZKUNContext.h"

namespace ZKSmartDB {

class CZKDBComp;
class CZKDBDrawMgr;
class CZKDBProj;
class CZKDBUpdateMgr;
struct SZKDBChangeSet;

// Used from the thread that owns it, except for the project and component
// registries: a background component load (LoadProjComp, OpenProj of an
// attached project) fills them while the owner and the engine thread read
// them, so they are guarded; the draw manager, the update manager and the
// stores guard themselves.
class CZKDBProjMgr : public ProjMgrInternal
{
public:
    CZKDBProjMgr();
    ~CZKDBProjMgr() override;
    CZKDBProjMgr(const CZKDBProjMgr&) = delete;
    CZKDBProjMgr& operator=(const CZKDBProjMgr&) = delete;

    void SetUpdateOnOpen(bool on) override;
    bool GetUpdateOnOpen() override;
    void SetContext(ZKSmartUnigine::IZKUNContext* context) override;
    IZKDBProj* OpenProj(const SZKFTGuid& guid, const std::wstring& rootDir) override;
    IZKDBProj* CreateProj(const SZKFTGuid& guid, const std::wstring& name, const std::wstring& type,
                          const CZKIMPosition& centre, const std::wstring& rootDir) override;
    bool RemoveProj(const SZKFTGuid& guid) override;
    pplx::task<std::wstring> ReloadProj(const SZKFTGuid& guid) override;
    std::vector<IZKDBProj*> GetProjAry() override;
    bool GetAssignProjTypeMap(const SZKFTGuid& guid, const std::wstring& rootDir,
                              std::map<std::wstring, std::wstring>& types) override;
    bool GetSubProjGuidSet(const SZKFTGuid& guid, const std::wstring& rootDir, std::set<SZKFTGuid>& guids) override;
    bool GetRelProjGuidSet(const SZKFTGuid& guid, const std::wstring& rootDir, std::set<SZKFTGuid>& guids) override;
    IZKDBProj* CreateProjByFile(const std::wstring& path, const CZKIMPosition& centre) override;
    IZKDBComp* GetComp(const SZKFTGuid& guid) override;
    IZKDBComp* LoadComp(const SZKFTGuid& guid, IZKDBProj* proj) override;
    IZKDBComp* CreateCompByGuid(const SZKFTGuid& guid, IZKDBProj* proj) override;
    IZKDBComp* CreateCompByMod(CZKDBMod* mod, IZKDBProj* proj) override;
    IZKDBComp* CreateComp(IZKDBProj* proj) override;
    IZKDBComp* CloneComp(IZKDBComp* comp) override;
    void RemoveComp(const SZKFTGuid& guid) override;
    void LoadProjComp(IZKDBProj* proj) override;
    bool LoadProjCompUntil(IZKDBProj* proj, const std::function<bool()>& stop) override;
    void GetCompAry(IZKDBProj* proj, std::vector<IZKDBComp*>& comps, const std::wstring& type) override;
    void GetCompTypeMap(IZKDBProj* proj, std::map<std::wstring, std::vector<IZKDBComp*>>& types) override;
    void FilterCompByLocation(IZKDBProj* proj, const std::set<SZKFTGuid>& locations,
                              std::vector<IZKDBComp*>& comps) override;
    bool IsCompRemoved(const SZKFTGuid& guid) override;
    bool RecoverComp(const SZKFTGuid& guid) override;
    CZKDBMod* GetMod(const SZKFTGuid& guid) override;
    void AddMod(IZKDBProj* proj, CZKDBMod* mod) override;
    void RemoveMod(const SZKFTGuid& guid) override;
    void GetModAry(IZKDBProj* proj, std::vector<CZKDBMod*>& mods, const std::wstring& type) override;
    bool IsModRemoved(const SZKFTGuid& guid) override;
    bool RecoverMod(const SZKFTGuid& guid) override;
    // False when a store refused its change set; the marks then stay, and
    // nothing that was to be removed is destroyed, so the next save tries again.
    bool SaveChange() override;
    bool CompareProjVersion(const SZKFTGuid& guid, const std::wstring& rootDir, int& state) override;
    bool DownloadProj(const SZKFTGuid& guid, const std::wstring& rootDir) override;
    bool UpdateProj(const SZKFTGuid& guid, const std::wstring& rootDir) override;
    bool UploadProj(const SZKFTGuid& guid, const std::wstring& rootDir, bool full,
                    IZKDBProgressCall* progress) override;
    bool CloseProj(const SZKFTGuid& guid) override;
    bool ClearProjObj(const SZKFTGuid& guid) override;
    CZKDBNetAccess* GetNetAccess() override;
    IZKDBDrawMgr* GetDrawMgr() override;
    IZKDBUpdateMgr* GetUpdateMgr() override;
    IZKDBTaskServ* GetTaskServ() override;
    IZKDBUpgradeMgr* GetUpgradeMgr() override;
    std::wstring GetLastError() override;
    void Reserved() override;

    CZKDBAss* FindAss(const SZKFTGuid& guid) override;
    std::uint64_t GetAssEpoch() const override { return m_assEpoch.load(); }
    void GetProjAssList(IZKDBProj* proj, std::vector<CZKDBAss*>& asses) override;
    void MarkCompChanged(IZKDBComp* comp) override;
    void MarkAssChanged(CZKDBAss* ass) override;
    void SetLastError(const std::wstring& text) override;
    bool IsServerRefresh() override;
    void SetServerRefresh(bool on) override;

    // Heartbeat and extraction polling of every project store, the open ones too.
    void SetStoreTimings(const SZKDBStoreTimings& timings);
    const SZKDBStoreTimings& GetStoreTimings() const { return m_storeTimings; }
    CZKDBProj* FindProj(const SZKFTGuid& guid) const;
    IZKDBComp* FindComp(const SZKFTGuid& guid);
    // Registers an assembly built elsewhere as created.
    void AddAss(CZKDBAss* ass);
    // Registers a component built elsewhere as created.
    void AddComp(CZKDBComp* comp);
    void MarkProjChanged(CZKDBProj* proj);
    bool CloseProjEx(const SZKFTGuid& guid, bool closeProject, bool deleteFiles);
    // A project made for one operation on a GUID and root, never registered;
    // null when it cannot be initialised.
    std::shared_ptr<CZKDBProj> MakeTempProj(const SZKFTGuid& guid, const std::wstring& rootDir);

private:
    template <class T>
    using Changes = CZKDBChangeGroup<T>;

    using RegistryLock = std::lock_guard<std::mutex>;

    CZKDBComp* registerComp(std::unique_ptr<CZKDBComp> comp, bool created);
    // Components read from their rows, under one lock; a GUID registered before keeps its component.
    void registerLoaded(std::vector<std::unique_ptr<CZKDBComp>>& comps);
    CZKDBAss* registerAss(std::unique_ptr<CZKDBAss> ass, bool created);
    // Rows of the kind with the server fallback.
    void readRowTexts(CZKDBProj& proj, int kind, std::vector<std::string>& texts);
    bool readRow(CZKDBProj& proj, int kind, const SZKFTGuid& guid, ZKSmartTool::CZKTLJson& row);
    void readRows(CZKDBProj& proj, int kind, std::vector<ZKSmartTool::CZKTLJson>& rows);
    void assesChanged() { m_assEpoch = NextChangeEpoch(); }
    void collectProjRows(std::map<SZKFTGuid, SZKDBChangeSet>& sets) const;
    void collectCompRows(std::map<SZKFTGuid, SZKDBChangeSet>& sets) const;
    void collectAssRows(std::map<SZKFTGuid, SZKDBChangeSet>& sets) const;
    void dropRemoved();
    // Destroys the assembly now or through the update manager.
    void destroyAss(std::unique_ptr<CZKDBAss> ass);
    bool downloadProj(const SZKFTGuid& guid, const std::wstring& rootDir, std::set<SZKFTGuid>& seen);
    bool uploadProj(const SZKFTGuid& guid, const std::wstring& rootDir, bool full, IZKDBProgressCall* progress,
                    std::set<SZKFTGuid>& seen);
    bool closeProjEx(const SZKFTGuid& guid, bool closeProject, bool deleteFiles, std::set<SZKFTGuid>& seen);

    bool m_updateOnOpen = true;
    bool m_serverRefresh = false;
    // Written from the caller's thread and from the camera and build threads
    // of the providers.
    mutable std::mutex m_lastErrorMutex;
    std::wstring m_lastError;
    // Guards m_projects, m_comps and m_compChanges; held around their use
    // only, never while calling out of the manager.
    mutable std::mutex m_registryMutex;
    std::map<SZKFTGuid, std::unique_ptr<CZKDBProj>> m_projects;
    // The GUIDs that OpenProj is loading, not yet in m_projects; guarded by m_registryMutex.
    std::set<SZKFTGuid> m_loading;
    std::condition_variable m_loadEnded;
    std::map<SZKFTGuid, std::unique_ptr<CZKDBComp>> m_comps;
    Changes<CZKDBProj> m_projChanges;
    Changes<CZKDBComp> m_compChanges;
    // Guards m_asses and m_assChanges, apart from the registry: a layer import
    // registers assemblies from its own thread. Never held while calling the
    // update manager.
    mutable std::mutex m_assMutex;
    std::map<SZKFTGuid, std::unique_ptr<CZKDBAss>> m_asses;
    Changes<CZKDBAss> m_assChanges;
    std::atomic<std::uint64_t> m_assEpoch{NextChangeEpoch()};
    CZKDBNetAccess m_net;
    SZKDBStoreTimings m_storeTimings;
    CZKDBEngineSide m_engine;
    CZKDBTaskServ m_taskServ;
    CZKDBUpgradeMgr m_upgradeMgr;
};

}  // namespace ZKSmartDB
