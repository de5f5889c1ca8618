#pragma once

// What the scene-object model and the providers reach of the runtime below
// the exported interfaces: each extension derives from its interface and has
// one implementation, so a pointer that the interface hands out is cast to it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBResMgr.h"
#include "core/db/base/IZKDBUpdateMgr.h"

namespace ZKSmartDB {

class CZKDBAss;
class CZKDBDataStore;
struct SZKDBResChange;

class ProjInternal : public IZKDBProj
{
public:
    // The store embedded in the project.
    virtual CZKDBDataStore* GetDataStore() = 0;
};

class ProjMgrInternal : public IZKDBProjMgr
{
public:
    // Null for a GUID that is removed or not registered.
    virtual CZKDBAss* FindAss(const SZKFTGuid& guid) = 0;
    // Changes whenever FindAss or IsModRemoved may answer differently (an
    // assembly registered, removed, recovered or dropped); never the same
    // value in two managers.
    virtual std::uint64_t GetAssEpoch() const = 0;
    // Appends the project's live assemblies, first loading the stored ones not yet loaded.
    virtual void GetProjAssList(IZKDBProj* proj, std::vector<CZKDBAss*>& asses) = 0;
    // LoadProjComp in batches of rows, asking stop() before each; false when
    // it stopped. The components loaded so far stay.
    virtual bool LoadProjCompUntil(IZKDBProj* proj, const std::function<bool()>& stop) = 0;
    // Change marking: a created entry is refreshed, otherwise the changed entry is set.
    virtual void MarkCompChanged(IZKDBComp* comp) = 0;
    // The same for an assembly, whose border is refreshed in the update manager.
    virtual void MarkAssChanged(CZKDBAss* ass) = 0;
    virtual void SetLastError(const std::wstring& text) = 0;
    // Makes the components refresh their stored BIM properties from the server; off by default.
    virtual bool IsServerRefresh() = 0;
    virtual void SetServerRefresh(bool on) = 0;
};

class ResMgrInternal : public IZKDBResMgr
{
public:
    // Uploads a change record, deletions first; the quick form does not list the server first.
    virtual bool UploadResChange(const SZKDBResChange& change, bool quick) = 0;
};

class UpdateMgrInternal : public IZKDBUpdateMgr
{
public:
    // Providers enter the scene directly; others wait for their build.
    virtual void QueueRebuild(CZKDBAss* ass) = 0;
    virtual void QueueRemove(CZKDBAss* ass) = 0;
    // The manager takes the assembly over and deletes it.
    virtual void QueueDelete(CZKDBAss* ass) = 0;
    // An indexed assembly is built whatever the view from now on.
    virtual void RemoveAssBorder(CZKDBAss* ass) = 0;
    virtual void UpdateAssBorder(CZKDBAss* ass) = 0;
    // The provider stops receiving the camera.
    virtual void RemoveProviderAss(CZKDBAss* ass) = 0;
    // True when the build may start; a job passes fromJob.
    virtual bool BeginBuild(CZKDBAss* ass, bool fromJob) = 0;
    // An empty error text means success.
    virtual void FinishBuild(CZKDBAss* ass, const std::wstring& error) = 0;
    virtual bool IsAssBuilt(CZKDBAss* ass) = 0;
};

inline ProjMgrInternal* ProjMgrOf(IZKDBProj* proj)
{
    return proj ? static_cast<ProjMgrInternal*>(proj->GetProjMgr()) : nullptr;
}

inline UpdateMgrInternal* UpdateMgrOf(IZKDBProj* proj)
{
    ProjMgrInternal* mgr = ProjMgrOf(proj);
    return mgr ? static_cast<UpdateMgrInternal*>(mgr->GetUpdateMgr()) : nullptr;
}

inline ResMgrInternal* ResMgrOf(IZKDBProj* proj)
{
    return proj ? static_cast<ResMgrInternal*>(proj->GetResMgr()) : nullptr;
}

}  // namespace ZKSmartDB
