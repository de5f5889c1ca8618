#pragma once

// When the assemblies of the open projects enter and leave the engine scene:
// requests are queued per assembly, prepared by build jobs chosen from the
// camera (visible ones nearest first) and applied once per frame on the
// engine thread within a budget. Providers follow the camera instead.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/db/base/RuntimeInternals.h"
#include "core/db/project/CZKDBAssRebuild.h"
#include "core/db/project/CZKDBBuildSelection.h"
#include "core/db/project/CZKDBCameraSlots.h"
#include "core/db/project/CZKDBOpQueue.h"
#include "core/db/project/CZKDBProviderSet.h"
#include "core/engine/api/IZKUNContext.h"
#include "core/tool/geometry/CameraRecords.h"

namespace ZKSmartDB {

// Its parts: the operation queue of the assemblies and the assemblies
// waiting for a build (both under the main lock), the camera states of the
// two camera workers, the providers that follow the camera, and the pool of
// build jobs. Lock order: the providers' lock, then main, then shown; main
// before the pool's own lock; the camera states' lock is never held with
// another.
class CZKDBUpdateMgr : public UpdateMgrInternal, public ZKSmartUnigine::IZKUNContextObserver
{
public:
    // Draw cost applied per frame, and the cost of one removal.
    static constexpr std::uint64_t kFrameBudget = 300000;
    static constexpr std::uint64_t kRemovalCost = 2000;

    // Operation codes of an assembly.
    enum EOp : int {
        OP_NONE = 0,
        OP_REBUILD = 1,
        OP_BUILDING = 2,
        OP_HELD = 3,
        OP_SHOW = 4,
        OP_REMOVE = 5,
        OP_DELETE = 6,
    };

    // Starts the camera workers.
    CZKDBUpdateMgr();
    // Stops the workers and the pool and deletes the assemblies handed over
    // for deletion; the others stay with their owners.
    ~CZKDBUpdateMgr() override;
    CZKDBUpdateMgr(const CZKDBUpdateMgr&) = delete;
    CZKDBUpdateMgr& operator=(const CZKDBUpdateMgr&) = delete;

    void SetOwner(ProjMgrInternal* owner) { m_owner = owner; }
    // Stops the camera workers and the pool and waits for them, so that no
    // thread of the manager runs on; the destructor does it too.
    void StopWork();
    // The waits frame at least once per step (ShowProjAndWait also whenever a
    // build is handed back) and give up after stall without progress (the
    // pending work did not shrink).
    void SetWaitTimings(std::chrono::milliseconds step, std::chrono::milliseconds stall);
    // How many build jobs run at once; 4 unless set.
    void SetBuildThreads(unsigned threads) { m_pool.SetThreadLimit(threads); }

    void ShowProj(IZKDBProj* proj) override;
    void HideProj(IZKDBProj* proj) override;
    void RebuildComp(IZKDBComp* comp) override;
    void RebuildAss(CZKDBMod* mod) override;
    void WaitAllDeleted() override;
    void ShowProjAndWait(IZKDBProj* proj) override;

    void OnWorldLoaded() override;
    // Applies the finished work within the frame budget, then queues the camera.
    void OnUpdate() override;

    void QueueRebuild(CZKDBAss* ass) override;
    void QueueRemove(CZKDBAss* ass) override;
    void QueueDelete(CZKDBAss* ass) override;
    void RemoveAssBorder(CZKDBAss* ass) override;
    void UpdateAssBorder(CZKDBAss* ass) override;
    void RemoveProviderAss(CZKDBAss* ass) override;
    bool BeginBuild(CZKDBAss* ass, bool fromJob) override;
    void FinishBuild(CZKDBAss* ass, const std::wstring& error) override;
    bool IsAssBuilt(CZKDBAss* ass) override;
    static bool IsProviderAss(CZKDBAss* ass);

    // Each camera worker takes the newest camera state of its own.
    enum class CameraWorker { selection = 0, providers = 1 };
    // Waits for a camera state; false once the workers are to stop.
    bool PopCamera(CameraWorker worker, ZKSmartPyramid::SZKTLCamera& camera);
    void SelectForView(const ZKSmartPyramid::SZKTLCamera& camera, const ZKSmartTool::SZKTLFrustum& frustum);
    // The state of an assembly: its operation code, OP_NONE without one.
    int GetOp(CZKDBAss* ass);
    std::size_t GetOpCount();
    // The providers' camera passes finished so far, and whether a provider
    // was still loading after the last one or is still reading its service.
    using SProviderPasses = CZKDBProviderSet<CZKDBAss>::SPasses;
    SProviderPasses GetProviderPasses();

private:
    // An entry a frame is to apply, as it stood when the frame began.
    using SDueOp = CZKDBOpQueue<CZKDBAss>::SEntry;

    // With the main lock held.
    bool DeferIfBuilding(CZKDBAss* ass, int code);
    // The shown, removed and deleted entries in the order they came (takes the main lock).
    std::vector<SDueOp> dueOps();
    // Applies the due entries within one frame budget; true when the budget
    // ran out with entries left.
    bool applyDue();
    // Waits up to one wait step for a build handed back after the count of
    // finished builds was finished; false when none came.
    bool waitForBuild(std::uint64_t finished);
    std::uint64_t finishedBuilds();
    // Without the main lock: builds or removes the engine objects of a due entry.
    void ApplyOp(CZKDBAss* ass, int code, std::uint64_t& budget);
    void queueRemoval(CZKDBAss* ass, int code);
    bool hasPendingDelete(const std::map<CZKDBAss*, int>& codes) const;

    void pushCamera();
    void selectionWork();
    void providerWork();
    // The live assemblies of the project and of its attached projects, each project once.
    template <class Visit>
    void forEachProject(IZKDBProj* proj, std::set<IZKDBProj*>& seen, Visit visit);
    ZKSmartUnigine::IZKUNContext* context() const;

    ProjMgrInternal* m_owner = nullptr;

    std::mutex m_mainMutex;
    CZKDBBuildSelection<CZKDBAss> m_waiting;
    // Applied in the order the requests came.
    CZKDBOpQueue<CZKDBAss> m_ops;
    // What to do with an assembly once its build is handed back.
    std::map<CZKDBAss*, int> m_deferred;
    // Builds handed back so far, signalled on m_buildSignal.
    std::uint64_t m_finishedBuilds = 0;
    std::condition_variable m_buildSignal;

    CZKDBProviderSet<CZKDBAss> m_providers;

    std::mutex m_shownMutex;
    std::set<CZKDBAss*> m_shown;

    CZKDBCameraSlots m_cameras{2};

    std::chrono::milliseconds m_waitStep{100};
    std::chrono::milliseconds m_waitStall{std::chrono::minutes(2)};

    ZKSmartTool::CZKTLAsyncParallel<CZKDBAssRebuild> m_pool;
    std::thread m_selectionWorker;
    std::thread m_providerWorker;
};

}  // namespace ZKSmartDB
