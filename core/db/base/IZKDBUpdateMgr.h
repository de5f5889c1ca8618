#pragma once

// Decides when the assemblies of the open projects enter and leave the
// engine scene: requests are queued, prepared by workers and applied by the
// engine thread once per frame within a budget.
namespace ZKSmartDB {

class CZKDBMod;
class IZKDBComp;
class IZKDBProj;

class IZKDBUpdateMgr
{
public:
    // The project's assemblies and, recursively, those of its attached projects.
    virtual void ShowProj(IZKDBProj* proj) = 0;
    virtual void HideProj(IZKDBProj* proj) = 0;
    virtual void RebuildComp(IZKDBComp* comp) = 0;
    virtual void RebuildAss(CZKDBMod* mod) = 0;
    // Returns when no delete request is pending, or when the wait's bound ran out.
    virtual void WaitAllDeleted() = 0;
    // Builds the project's assemblies whatever the view and waits for them.
    virtual void ShowProjAndWait(IZKDBProj* proj) = 0;
    virtual ~IZKDBUpdateMgr() = default;
};

}  // namespace ZKSmartDB
