#pragma once

// The hub of the model database: the open projects, their components and
// scene objects, the change tracking that SaveChange writes into the stores,
// and the runtime services.
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pplx/pplxtasks.h>

#include "platform/format/SZKFTGuid.h"
#include "platform/geomodel/CZKIMPosition.h"

namespace ZKSmartUnigine {
class IZKUNContext;
}

namespace ZKSmartDB {

class CZKDBMod;
class CZKDBNetAccess;
class IZKDBComp;
class IZKDBDrawMgr;
class IZKDBProj;
class IZKDBTaskServ;
class IZKDBUpdateMgr;
class IZKDBUpgradeMgr;

// Progress of a project upload; both operations do nothing by default.
class IZKDBProgressCall
{
public:
    virtual ~IZKDBProgressCall() = default;
    virtual void SetTotal(int /*total*/) {}
    virtual void OnProgress(int /*done*/) {}
};

// GUIDs are taken by constant reference; objects are owned by the manager.
class IZKDBProjMgr
{
public:
    using SZKFTGuid = ZKSmartFormat::SZKFTGuid;
    using CZKIMPosition = ZKIM::GeometryPrimitiveResource::CZKIMPosition;

    virtual void SetUpdateOnOpen(bool on) = 0;
    virtual bool GetUpdateOnOpen() = 0;
    // The first call creates the draw and update managers and the console commands.
    virtual void SetContext(ZKSmartUnigine::IZKUNContext* context) = 0;
    virtual IZKDBProj* OpenProj(const SZKFTGuid& guid, const std::wstring& rootDir) = 0;
    virtual IZKDBProj* CreateProj(const SZKFTGuid& guid, const std::wstring& name, const std::wstring& type,
                                  const CZKIMPosition& centre, const std::wstring& rootDir) = 0;
    virtual bool RemoveProj(const SZKFTGuid& guid) = 0;
    virtual pplx::task<std::wstring> ReloadProj(const SZKFTGuid& guid) = 0;
    virtual std::vector<IZKDBProj*> GetProjAry() = 0;
    virtual bool GetAssignProjTypeMap(const SZKFTGuid& guid, const std::wstring& rootDir,
                                      std::map<std::wstring, std::wstring>& types) = 0;
    virtual bool GetSubProjGuidSet(const SZKFTGuid& guid, const std::wstring& rootDir,
                                   std::set<SZKFTGuid>& guids) = 0;
    virtual bool GetRelProjGuidSet(const SZKFTGuid& guid, const std::wstring& rootDir,
                                   std::set<SZKFTGuid>& guids) = 0;
    virtual IZKDBProj* CreateProjByFile(const std::wstring& path, const CZKIMPosition& centre) = 0;
    virtual IZKDBComp* GetComp(const SZKFTGuid& guid) = 0;
    virtual IZKDBComp* LoadComp(const SZKFTGuid& guid, IZKDBProj* proj) = 0;
    virtual IZKDBComp* CreateCompByGuid(const SZKFTGuid& guid, IZKDBProj* proj) = 0;
    virtual IZKDBComp* CreateCompByMod(CZKDBMod* mod, IZKDBProj* proj) = 0;
    virtual IZKDBComp* CreateComp(IZKDBProj* proj) = 0;
    virtual IZKDBComp* CloneComp(IZKDBComp* comp) = 0;
    virtual void RemoveComp(const SZKFTGuid& guid) = 0;
    virtual void LoadProjComp(IZKDBProj* proj) = 0;
    // An empty type keeps every component.
    virtual void GetCompAry(IZKDBProj* proj, std::vector<IZKDBComp*>& comps, const std::wstring& type) = 0;
    virtual void GetCompTypeMap(IZKDBProj* proj, std::map<std::wstring, std::vector<IZKDBComp*>>& types) = 0;
    virtual void FilterCompByLocation(IZKDBProj* proj, const std::set<SZKFTGuid>& locations,
                                      std::vector<IZKDBComp*>& comps) = 0;
    virtual bool IsCompRemoved(const SZKFTGuid& guid) = 0;
    virtual bool RecoverComp(const SZKFTGuid& guid) = 0;
    virtual CZKDBMod* GetMod(const SZKFTGuid& guid) = 0;
    // The manager wraps the scene object in a new assembly and owns both.
    virtual void AddMod(IZKDBProj* proj, CZKDBMod* mod) = 0;
    virtual void RemoveMod(const SZKFTGuid& guid) = 0;
    virtual void GetModAry(IZKDBProj* proj, std::vector<CZKDBMod*>& mods, const std::wstring& type) = 0;
    virtual bool IsModRemoved(const SZKFTGuid& guid) = 0;
    virtual bool RecoverMod(const SZKFTGuid& guid) = 0;
    // False when a store refused its change set; the reason is the last error.
    virtual bool SaveChange() = 0;
    virtual bool CompareProjVersion(const SZKFTGuid& guid, const std::wstring& rootDir, int& state) = 0;
    virtual bool DownloadProj(const SZKFTGuid& guid, const std::wstring& rootDir) = 0;
    virtual bool UpdateProj(const SZKFTGuid& guid, const std::wstring& rootDir) = 0;
    virtual bool UploadProj(const SZKFTGuid& guid, const std::wstring& rootDir, bool full,
                            IZKDBProgressCall* progress) = 0;
    virtual bool CloseProj(const SZKFTGuid& guid) = 0;
    virtual bool ClearProjObj(const SZKFTGuid& guid) = 0;
    virtual CZKDBNetAccess* GetNetAccess() = 0;
    // Null before SetContext.
    virtual IZKDBDrawMgr* GetDrawMgr() = 0;
    virtual IZKDBUpdateMgr* GetUpdateMgr() = 0;
    virtual IZKDBTaskServ* GetTaskServ() = 0;
    virtual IZKDBUpgradeMgr* GetUpgradeMgr() = 0;
    virtual std::wstring GetLastError() = 0;
    virtual void Reserved() = 0;
    virtual ~IZKDBProjMgr() = default;
};

}  // namespace ZKSmartDB
