/*
 * Gives tests a project manager that works in memory and on local stores, with no project download
 * or upload. Projects come in through AddProj; OpenProj merely looks them up. Callers get raw
 * pointers while the maps here own the objects, so a pointer holds until the object is saved as
 * removed, replaced or handed to the update manager. The calls outside the registry answer false,
 * null or nothing.
 */
#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/project/CZKDBDrawMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "testing/db/FakeProj.h"

namespace ZKSmartDB::testing {

// The registry and change tracking of a project manager over FakeProj
// projects: components and assemblies by GUID, created, changed and removed
// marks, and a SaveChange that writes them into the projects' stores. Its
// SetContext makes the real draw and update managers. Rows are read from the
// local stores only.
class FakeProjMgr : public ProjMgrInternal
{
public:
    FakeProjMgr() = default;
    ~FakeProjMgr() override;

    FakeProj* AddProj(const SZKFTGuid& guid, const std::wstring& rootDir);

    void SetUpdateOnOpen(bool) override {}
    bool GetUpdateOnOpen() override { return false; }
    // Until this is called GetDrawMgr and GetUpdateMgr give null, and the registry works without
    // them.
    void SetContext(ZKSmartUnigine::IZKUNContext* context) override;
    // Null for a GUID that AddProj has not registered; the text argument is ignored.
    IZKDBProj* OpenProj(const SZKFTGuid& guid, const std::wstring&) override;
    IZKDBProj* CreateProj(const SZKFTGuid&, const std::wstring&, const std::wstring&, const CZKIMPosition&,
                          const std::wstring&) override
    {
        return nullptr;
    }
    bool RemoveProj(const SZKFTGuid&) override { return false; }
    pplx::task<std::wstring> ReloadProj(const SZKFTGuid&) override
    {
        // The task is already complete, so waiting on it returns at once.
        return pplx::task_from_result(std::wstring(L"not found"));
    }
    std::vector<IZKDBProj*> GetProjAry() override;
    bool GetAssignProjTypeMap(const SZKFTGuid&, const std::wstring&, std::map<std::wstring, std::wstring>&) override
    {
        return false;
    }
    bool GetSubProjGuidSet(const SZKFTGuid&, const std::wstring&, std::set<SZKFTGuid>&) override { return false; }
    bool GetRelProjGuidSet(const SZKFTGuid&, const std::wstring&, std::set<SZKFTGuid>&) override { return false; }
    IZKDBProj* CreateProjByFile(const std::wstring&, const CZKIMPosition&) override { return nullptr; }
    // Looks in memory alone and gives null for a removed component; LoadComp also reads the store.
    IZKDBComp* GetComp(const SZKFTGuid& guid) override;
    IZKDBComp* LoadComp(const SZKFTGuid& guid, IZKDBProj* proj) override;
    IZKDBComp* CreateCompByGuid(const SZKFTGuid& guid, IZKDBProj* proj) override;
    // Takes the border from the mod and does not link the two.
    IZKDBComp* CreateCompByMod(CZKDBMod* mod, IZKDBProj* proj) override;
    IZKDBComp* CreateComp(IZKDBProj* proj) override;
    IZKDBComp* CloneComp(IZKDBComp* comp) override;
    void RemoveComp(const SZKFTGuid& guid) override;
    void LoadProjComp(IZKDBProj* proj) override;
    void GetCompAry(IZKDBProj* proj, std::vector<IZKDBComp*>& comps, const std::wstring& type) override;
    // Leaves the caller's map untouched.
    void GetCompTypeMap(IZKDBProj*, std::map<std::wstring, std::vector<IZKDBComp*>>&) override {}
    void FilterCompByLocation(IZKDBProj*, const std::set<SZKFTGuid>&, std::vector<IZKDBComp*>&) override {}
    // True from the removal until the save or a recovery.
    bool IsCompRemoved(const SZKFTGuid& guid) override { return comps_.removed.count(guid) != 0; }
    bool RecoverComp(const SZKFTGuid& guid) override;
    CZKDBMod* GetMod(const SZKFTGuid& guid) override;
    // Takes ownership of mod, which must not be null.
    void AddMod(IZKDBProj* proj, CZKDBMod* mod) override;
    void RemoveMod(const SZKFTGuid& guid) override;
    void GetModAry(IZKDBProj* proj, std::vector<CZKDBMod*>& mods, const std::wstring& type) override;
    bool IsModRemoved(const SZKFTGuid& guid) override { return asses_.removed.count(guid) != 0; }
    bool RecoverMod(const SZKFTGuid& guid) override;
    // False if a store failed to write its set; true when there was nothing to save.
    bool SaveChange() override;
    bool CompareProjVersion(const SZKFTGuid&, const std::wstring&, int&) override { return false; }
    bool DownloadProj(const SZKFTGuid&, const std::wstring&) override { return false; }
    bool UpdateProj(const SZKFTGuid&, const std::wstring&) override { return false; }
    bool UploadProj(const SZKFTGuid&, const std::wstring&, bool, IZKDBProgressCall*) override { return false; }
    bool CloseProj(const SZKFTGuid&) override { return false; }
    bool ClearProjObj(const SZKFTGuid&) override { return false; }
    CZKDBNetAccess* GetNetAccess() override { return &net; }
    IZKDBDrawMgr* GetDrawMgr() override { return drawMgr_.get(); }
    IZKDBUpdateMgr* GetUpdateMgr() override { return updateMgr_.get(); }
    IZKDBTaskServ* GetTaskServ() override { return nullptr; }
    IZKDBUpgradeMgr* GetUpgradeMgr() override { return nullptr; }
    // Keeps the last text set, as a later success does not clear it.
    std::wstring GetLastError() override { return lastError_; }
    void Reserved() override {}

    CZKDBAss* FindAss(const SZKFTGuid& guid) override;
    void GetProjAssList(IZKDBProj* proj, std::vector<CZKDBAss*>& asses) override;
    void MarkCompChanged(IZKDBComp* comp) override;
    void MarkAssChanged(CZKDBAss* ass) override;
    void SetLastError(const std::wstring& text) override { lastError_ = text; }
    bool IsServerRefresh() override { return serverRefresh_; }
    void SetServerRefresh(bool on) override { serverRefresh_ = on; }

    // The concrete managers, for tests that need more than the interfaces offer; null before
    // SetContext.
    CZKDBUpdateMgr* GetUpdate() const { return updateMgr_.get(); }
    CZKDBDrawMgr* GetDraw() const { return drawMgr_.get(); }

    // Public so that a test can point it at a service; the projects share it through GetNetAccess.
    CZKDBNetAccess net;

private:
    // Created, changed and removed marks of one kind of object.
    template <class T>
    struct Changes
    {
        // A GUID is in created or in changed, not in both. The pointers are not owned: the objects
        // live in compMap_ or assMap_.
        std::map<SZKFTGuid, T*> created;
        std::map<SZKFTGuid, T*> changed;
        std::map<SZKFTGuid, SZKFTGuid> removed;  // to the project at removal
        // Filled by Remove and read by Recover, to give a recovered object its earlier mark.
        std::map<SZKFTGuid, int> origin;         // 1 created, 2 changed, 0 neither

        // Adds to changed unless the object is already in created.
        void Mark(const SZKFTGuid& guid, T* object);
        void Remove(const SZKFTGuid& guid, const SZKFTGuid& proj);
        // False if the GUID carries no removal mark.
        bool Recover(const SZKFTGuid& guid, T* object);
        void Clear();
    };

    // Takes ownership and files the component under its GUID, so the GUID must be set before. With
    // created false it gets no mark, as its row is already in the store.
    CZKDBComp* registerComp(std::unique_ptr<CZKDBComp> comp, bool created);
    ProjInternal* projOf(const SZKFTGuid& guid) const;

    std::map<SZKFTGuid, std::unique_ptr<FakeProj>> projects_;
    // The destructor resets this before the objects its requests may refer to.
    std::unique_ptr<CZKDBUpdateMgr> updateMgr_;
    // Keyed by the GUID of the assembly's mod.
    std::map<SZKFTGuid, std::unique_ptr<CZKDBAss>> assMap_;
    // Removed components stay in here until the save, so lookups test the removal mark as well.
    std::map<SZKFTGuid, std::unique_ptr<CZKDBComp>> compMap_;
    std::unique_ptr<CZKDBDrawMgr> drawMgr_;
    // Not owned; kept so that the destructor can take the observer off again.
    ZKSmartUnigine::IZKUNContext* context_ = nullptr;
    Changes<CZKDBComp> comps_;
    Changes<CZKDBAss> asses_;
    std::wstring lastError_;
    // A plain flag that nothing in this class acts on.
    bool serverRefresh_ = false;
};

}  // namespace ZKSmartDB::testing
