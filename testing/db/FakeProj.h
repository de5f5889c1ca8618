/*
 * Lets code that needs a project run against a real data store without a real project behind it.
 * The store calls back into this object, its owner, for the GUID, the root folder, the net access
 * and the error text, and resource uploads and syncs go on to the fake resource manager. Net
 * access and errors end at the project manager, which therefore has to outlive the project. A
 * small group of values can be set and read back; the other setters drop what they get, and their
 * getters return an empty or zero value.
 */
#pragma once

#include <string>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/store/datastore/CZKDBDataStore.h"
#include "core/db/store/datastore/IZKDBDataStoreOwner.h"
#include "testing/db/FakeResMgr.h"

namespace ZKSmartDB::testing {

// A project with a real data store in "<root>/proj_<guid>/" and a fake
// resource manager on the same root. The imports answer false, the document
// accessors keep their values in memory, coordinates are the identity.
class FakeProj : public ProjInternal, public IZKDBDataStoreOwner
{
public:
    // Creates the project folder and, if the store has none yet, the project row. Slashes at the
    // end of rootDir are cut off, so "/tmp/a/" and "/tmp/a" give the same folder.
    FakeProj(IZKDBProjMgr* mgr, const SZKFTGuid& guid, const std::wstring& rootDir);

    // IZKDBProj
    SZKFTGuid GetGuid() override { return guid_; }
    IZKDBProjMgr* GetProjMgr() override { return mgr_; }
    IZKDBResMgr* GetResMgr() override { return &resMgr; }
    // Callers get null here and have to cope with a project that has no such manager.
    IZKDBBimMgr* GetBimMgr() override { return nullptr; }
    // This and the imports below touch neither the store nor the error text, so a false from them
    // comes without a reason in the manager's last error.
    bool ImportEngineScene(const std::wstring&, int, int) override { return false; }
    bool ImportZkg(const std::wstring&, const SZKDBImptZkgOpt&) override { return false; }
    bool ImportZkgAsTiles(const std::wstring&, const SZKDBImptZkgOpt&) override { return false; }
    bool ImportZkgAsModel(const std::wstring&, const SZKDBImptZkgOpt&) override { return false; }
    bool ImportVxmAsTiles(const std::wstring&, const SZKDBImptZkgOpt&, IZKDBImptZkgCall*) override { return false; }
    bool ImportVxmAsModel(const std::wstring&, const SZKDBImptZkgOpt&, IZKDBImptZkgCall*) override { return false; }
    bool ExportZkgToEngine(const std::wstring&, const std::wstring&, const std::wstring&, bool,
                           const CZKIMTransf&) override
    {
        return false;
    }
    bool ImportModelJson(const std::wstring&) override { return false; }
    bool ImportDwg(const std::wstring&, const SZKDBImptZkgOpt&) override { return false; }
    // The layer calls create no component and give null.
    IZKDBComp* AddI3sLayer(const std::wstring&, bool, bool) override { return nullptr; }
    IZKDBComp* AddTileLayer(const std::wstring&, const std::wstring&, bool) override { return nullptr; }
    IZKDBComp* Add3DTiles(const std::wstring&, bool) override { return nullptr; }
    bool Import3DFile(const std::wstring&) override { return false; }
    bool Import3DFileList(const std::wstring&) override { return false; }
    bool ImportZkgData(const ZkgCompList&, const ZkgTextureMap&, const SZKDBImptZkgOpt&,
                       std::set<IZKDBComp*>&) override
    {
        return false;
    }
    bool ImportZkgDataAsTiles(const ZkgCompList&, const ZkgTextureMap&, const SZKDBImptZkgOpt&,
                              std::set<IZKDBComp*>&) override
    {
        return false;
    }
    CZKDBMod* ImportLodCluster(const std::wstring&) override { return nullptr; }
    CZKDBMod* ImportGltfFile(const std::wstring&, const std::wstring&) override { return nullptr; }
    bool LoadUnresNode() override { return false; }
    bool UnloadUnresNode() override { return false; }
    // The name is relative to the root folder; join it with GetRootDir for a full path.
    std::wstring GetFolderName() override { return L"proj_" + guid_.GetText(); }
    // Also relative to the root, and nothing here creates the folder.
    std::wstring GetUnresDir() override { return GetFolderName() + L"/unres"; }
    CZKIMPosition GetGeoCenter() override { return centre; }
    void SetGeoCenter(const CZKIMPosition& value) override { centre = value; }
    std::wstring GetName() override { return name; }
    // Changes the member alone; the project row written by the constructor keeps the earlier name.
    void SetName(const std::wstring& value) override { name = value; }
    std::wstring GetType() override { return type; }
    void SetType(const std::wstring& value) override { type = value; }
    std::wstring GetOfficeId() override { return std::wstring(); }
    // The value is dropped, so GetOfficeId stays empty after a set.
    void SetOfficeId(const std::wstring&) override {}
    double GetWidth() override { return 0.0; }
    // Width and height read as 0.0 whatever was set.
    void SetWidth(double) override {}
    double GetHeight() override { return 0.0; }
    void SetHeight(double) override {}
    void SetParam(const std::wstring&, const std::wstring&) override {}
    // Gives an empty text for every key, even one that was just set.
    std::wstring GetParam(const std::wstring&) override { return std::wstring(); }
    void SetFloorConfig(const std::wstring&) override {}
    std::wstring GetFloorConfig() override { return std::wstring(); }
    void SetAssignProj(const Json&) override {}
    Json GetAssignProj() override { return Json(); }
    void SetBimResBox(const CZKIMBoundingBox&) override {}
    // False tells the caller that there is no box, and its argument is left untouched.
    bool GetBimResBox(CZKIMBoundingBox&) override { return false; }
    void SetLevelInfoMap(const LevelInfoMap&) override {}
    // Leaves the caller's map as it was, in step with HasLevelInfoMap answering false.
    void GetLevelInfoMap(LevelInfoMap&) override {}
    bool HasLevelInfoMap() override { return false; }
    void Set3DTileMinLvl(int) override {}
    int Get3DTileMinLvl() override { return 0; }
    void SetCode(const std::wstring&) override {}
    std::wstring GetCode() override { return std::wstring(); }
    void SetDirTree(const Json&) override {}
    // The caller's value is left as it came in.
    void GetDirTree(Json&) override {}
    void SetProj4(const std::wstring&) override {}
    std::wstring GetProj4() override { return std::wstring(); }
    CZKIMPosition GetCenterPlanePt() override { return CZKIMPosition(); }
    // With the identity in both directions a round trip returns the exact input, so expected
    // positions need no tolerance for a projection.
    CZKIMPosition CvtGeoToLocal(const CZKIMPosition& geo) override { return geo; }
    CZKIMPosition CvtLocalToGeo(const CZKIMPosition& local) override { return local; }
    // The project's own transf is not applied here, even after SetTransf.
    CZKIMTransf GetLocalToWorldTransf(const CZKIMTransf& local) override { return local; }
    CZKIMTransf GetWorldToLocalTransf(const CZKIMTransf& world) override { return world; }
    // The box comes back unconverted, so the numbers stay in the unit the caller passed in.
    CZKIMBoundingBox CvtLocalBoxToRadianBox(const CZKIMBoundingBox& box) override { return box; }
    CZKIMBoundingBox CvtRadianBoxToLocalBox(const CZKIMBoundingBox& box) override { return box; }
    CZKIMBoundingBox CvtWorldBoxToLocalBox(const CZKIMBoundingBox& box) override { return box; }
    void SetConfig(const std::wstring&) override {}
    std::wstring GetConfig() override { return std::wstring(); }
    bool SetImage(const ZKSmartUnigine::CZKUNImage&) override { return false; }
    std::wstring GetImagePath() override { return std::wstring(); }
    void SetTransf(const CZKIMTransf& value) override { transf = value; }
    CZKIMTransf GetTransf() override { return transf; }
    void SetHistory(std::int64_t value) override { history = value; }
    std::int64_t GetHistory() override { return history; }
    void AddTilesHole(const std::wstring&) override {}
    void ImportZkgToTilesProj(const std::wstring&) override {}

    // ProjInternal
    CZKDBDataStore* GetDataStore() override { return &store; }

    // IZKDBDataStoreOwner
    SZKFTGuid GetGuid() const override { return guid_; }
    // Has no slash at the end, whatever the constructor was given.
    std::wstring GetRootDir() const override { return rootDir_; }
    // Shares the manager's one net access, so a login made there holds for each of its projects.
    CZKDBNetAccess* GetNetAccess() const override { return mgr_->GetNetAccess(); }
    // Ends up in the manager's single error text, where a later error replaces it.
    void SetLastError(const std::wstring& text) override;
    // The resource manager's result is handed back unchanged, so a test can steer the store's
    // uploads through resMgr.
    bool UploadResChange(const SZKDBResChange& change, bool quick) override
    {
        return resMgr.UploadResChange(change, quick);
    }
    bool SyncResDir(const std::wstring& folder) override { return resMgr.SyncResDir(folder); }
    bool QuickSyncResDir(const std::wstring& folder) override { return resMgr.QuickSyncResDir(folder); }

    // The members from here to the store are public so that a test can preset or inspect them
    // directly.
    std::wstring name;
    // The constructor puts this default into a new project row; a later change does not reach that
    // row.
    std::wstring type = L"CIM";
    CZKIMPosition centre;
    CZKIMTransf transf;
    // Stays -1 until SetHistory is called.
    std::int64_t history = -1;
    FakeResMgr resMgr;
    // Declared after resMgr, so it is destroyed first and its owner's resource manager still
    // exists at that time.
    CZKDBDataStore store;

private:
    // Not owned. It must be a ProjMgrInternal, because SetLastError casts it to one without a
    // check.
    IZKDBProjMgr* mgr_;
    SZKFTGuid guid_;
    std::wstring rootDir_;
};

}  // namespace ZKSmartDB::testing
