// The update manager's requests, per-assembly state and per-frame application.
#include "core/db/project/CZKDBUpdateMgr.h"

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBDrawMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/model/CZKDBComp.h"
#include "core/db/project/EngineCamera.h"

namespace ZKSmartDB {

// The threads start in the constructor's body, when all members they may use have been
// constructed.
CZKDBUpdateMgr::CZKDBUpdateMgr()
{
    m_selectionWorker = std::thread([this] { selectionWork(); });
    m_providerWorker = std::thread([this] { providerWork(); });
    m_pool.SetThreadLimit(4);
}

CZKDBUpdateMgr::~CZKDBUpdateMgr()
{
    // The threads must have ended first, as the operations and the deferred requests are read
    // below without the lock.
    StopWork();
    // Assemblies handed over for deletion are the manager's own.
    std::set<CZKDBAss*> owned;
    for (const SDueOp& entry : m_ops.Listed([](int code) { return code == OP_DELETE; }))
        owned.insert(entry.item);
    for (const auto& [ass, code] : m_deferred)
        if (code == OP_DELETE)
            owned.insert(ass);
    for (CZKDBAss* ass : owned)
        delete ass;
}

// Can be called again, as by the destructor after an explicit stop: a joined thread is no longer
// joinable. The pool stops last, when neither worker is left to use it.
void CZKDBUpdateMgr::StopWork()
{
    m_cameras.Stop();
    if (m_selectionWorker.joinable())
        m_selectionWorker.join();
    if (m_providerWorker.joinable())
        m_providerWorker.join();
    m_pool.Stop();
}

// step is how long one wait for progress lasts; stall is how long the waiting calls go on without
// progress before they give up.
void CZKDBUpdateMgr::SetWaitTimings(std::chrono::milliseconds step, std::chrono::milliseconds stall)
{
    m_waitStep = step;
    m_waitStall = stall;
}

// False for null and for an assembly without a mod, so callers can ask before their own null test.
bool CZKDBUpdateMgr::IsProviderAss(CZKDBAss* ass)
{
    return ass && ass->GetMod() && ModType::IsProviderType(ass->GetMod()->GetType());
}

// Returns true when the caller has nothing more to do, either because the request is kept for
// FinishBuild or because a pending delete overrides it. The caller holds m_mainMutex.
bool CZKDBUpdateMgr::DeferIfBuilding(CZKDBAss* ass, int code)
{
    const int current = m_ops.CodeOf(ass);
    if (current == OP_NONE)
        return false;
    // A delete is final and swallows later requests. The other states, OP_HELD included, let the
    // caller record its new operation over them.
    if (current != OP_BUILDING)
        return current == OP_DELETE;
    const auto deferred = m_deferred.find(ass);
    if (deferred != m_deferred.end() && (deferred->second == OP_DELETE || deferred->second == code))
        return true;
    // One request is kept per assembly and the latest wins, except over a delete: rebuild then
    // remove leaves remove, delete then rebuild leaves delete.
    m_deferred[ass] = code;
    return true;
}

void CZKDBUpdateMgr::QueueRebuild(CZKDBAss* ass)
{
    if (!ass || !ass->GetMod())
        return;
    if (IsProviderAss(ass)) {
        // The provider reads its service outside the lock; it gets cameras once it is read.
        if (!m_providers.BeginStart(ass))
            return;
        ass->GetMod()->OnAddInScene();
        m_providers.FinishStart(ass);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mainMutex);
    if (DeferIfBuilding(ass, OP_REBUILD))
        return;
    // Clusters wait without a box, so they are queued without asking for their border.
    if (ass->GetMod()->GetType() == ModType::kCluster) {
        m_waiting.WaitUnconditionally(ass);
        m_ops.Record(ass, OP_REBUILD);
        return;
    }
    if (m_waiting.IsWaiting(ass))
        return;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    // An assembly without a border box is not queued, as there would be nothing to place it by.
    if (ass->GetBorderBox(box)) {
        m_waiting.WaitByBox(ass, box);
        m_ops.Record(ass, OP_REBUILD);
    } else if (m_ops.CodeOf(ass) == OP_HELD) {
        // A replayed rebuild that can no longer be queued leaves nothing pending.
        m_ops.Record(ass, OP_NONE);
    }
}

void CZKDBUpdateMgr::RemoveAssBorder(CZKDBAss* ass)
{
    std::lock_guard<std::mutex> lock(m_mainMutex);
    m_waiting.Unbound(ass);
}

void CZKDBUpdateMgr::UpdateAssBorder(CZKDBAss* ass)
{
    std::lock_guard<std::mutex> lock(m_mainMutex);
    // A new border matters only to an assembly already indexed by its box; without this test,
    // moving any assembly would queue it. If no box can be had, the old one stays.
    if (!m_waiting.IsIndexed(ass))
        return;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    if (ass->GetBorderBox(box))
        m_waiting.WaitByBox(ass, box);
}

void CZKDBUpdateMgr::QueueRemove(CZKDBAss* ass)
{
    queueRemoval(ass, OP_REMOVE);
}

// Takes ownership. A provider assembly is gone when this returns; any other lives until a frame
// applies the delete or the manager is destroyed, and the caller must not use it in either case.
void CZKDBUpdateMgr::QueueDelete(CZKDBAss* ass)
{
    if (IsProviderAss(ass)) {
        RemoveProviderAss(ass);
        delete ass;
        return;
    }
    queueRemoval(ass, OP_DELETE);
}

void CZKDBUpdateMgr::queueRemoval(CZKDBAss* ass, int code)
{
    if (!ass)
        return;
    std::lock_guard<std::mutex> lock(m_mainMutex);
    if (DeferIfBuilding(ass, code))
        return;
    // An assembly handed over for deletion leaves every selection at once, so a
    // job picked for it before cannot start a build of it once it is gone.
    if (m_ops.CodeOf(ass) == OP_REBUILD || code == OP_DELETE)
        m_waiting.Forget(ass);
    m_ops.Record(ass, code);
}

void CZKDBUpdateMgr::RemoveProviderAss(CZKDBAss* ass)
{
    m_providers.Remove(ass);
}

// Claims the assembly for one builder. After true the caller must call FinishBuild, or the entry
// stays in OP_BUILDING and later requests are only deferred.
bool CZKDBUpdateMgr::BeginBuild(CZKDBAss* ass, bool fromJob)
{
    std::lock_guard<std::mutex> lock(m_mainMutex);
    const int current = m_ops.CodeOf(ass);
    if (fromJob) {
        // A job needs its assembly to be still chosen; one that queueRemoval has forgotten since
        // is turned away here.
        if (!m_waiting.TakeChosen(ass))
            return false;
    }
    if (current == OP_REBUILD) {
        m_waiting.Leave(ass);
        m_ops.Record(ass, OP_BUILDING);
        return true;
    }
    // An assembly with no operation can be built directly, without having been queued.
    if (current == OP_NONE) {
        m_ops.Record(ass, OP_BUILDING);
        return true;
    }
    // Refused while being built, held for a replay, or waiting for a frame to show, remove or
    // delete it.
    return false;
}

// Hands a build back: a request deferred meanwhile takes precedence over the result, otherwise
// success, meaning an empty error, is queued to be shown and a failure leaves nothing pending.
void CZKDBUpdateMgr::FinishBuild(CZKDBAss* ass, const std::wstring& error)
{
    int replay = OP_NONE;
    {
        std::lock_guard<std::mutex> lock(m_mainMutex);
        const auto deferred = m_deferred.find(ass);
        if (deferred != m_deferred.end()) {
            replay = deferred->second;
            m_deferred.erase(deferred);
            // OP_HELD covers the gap between this lock and the replay below: BeginBuild refuses it
            // and dueOps does not list it, so neither a builder nor a frame takes the assembly in
            // between.
            m_ops.Record(ass, OP_HELD);
        } else if (error.empty()) {
            m_ops.Record(ass, OP_SHOW);
        } else {
            m_ops.Record(ass, OP_NONE);
        }
        // Failed builds count too, so that a waiting thread wakes for them as well.
        ++m_finishedBuilds;
    }
    m_buildSignal.notify_all();
    // Replayed after the lock is released, because these calls take m_mainMutex themselves and
    // would otherwise block on it forever.
    if (replay == OP_REMOVE)
        QueueRemove(ass);
    else if (replay == OP_DELETE)
        QueueDelete(ass);
    else if (replay == OP_REBUILD)
        QueueRebuild(ass);
}

// True once a frame has shown the assembly, not already when its build was handed back.
bool CZKDBUpdateMgr::IsAssBuilt(CZKDBAss* ass)
{
    std::lock_guard<std::mutex> lock(m_shownMutex);
    return m_shown.count(ass) != 0;
}

int CZKDBUpdateMgr::GetOp(CZKDBAss* ass)
{
    std::lock_guard<std::mutex> lock(m_mainMutex);
    return m_ops.CodeOf(ass);
}

std::size_t CZKDBUpdateMgr::GetOpCount()
{
    std::lock_guard<std::mutex> lock(m_mainMutex);
    return m_ops.Size();
}

void CZKDBUpdateMgr::OnWorldLoaded() {}

void CZKDBUpdateMgr::OnUpdate()
{
    // The camera goes out once the frame's work is applied, so that the
    // providers' pass it starts sees the tiles this frame showed.
    applyDue();
    pushCamera();
}

// Returns true when the frame's budget ran out with entries left over.
bool CZKDBUpdateMgr::applyDue()
{
    std::uint64_t budget = 0;
    // The operations are applied outside the main lock, so that job threads
    // handing back their builds never wait for a frame; an entry changed
    // meanwhile keeps its new operation.
    for (const SDueOp& due : dueOps()) {
        // Tested before each entry, so a single operation costing more than the whole budget is
        // still applied, and the frame ends after it.
        if (budget >= kFrameBudget)
            return true;
        {
            std::lock_guard<std::mutex> lock(m_mainMutex);
            if (!m_ops.IsUnchanged(due))
                continue;
        }
        ApplyOp(due.item, due.code, budget);
        std::lock_guard<std::mutex> lock(m_mainMutex);
        // No second check is needed for a delete, as nothing replaces it once recorded. The entry
        // is cleared before the object goes. The destructor runs under m_mainMutex and must not
        // call back into methods that lock it.
        if (due.code == OP_DELETE) {
            m_deferred.erase(due.item);
            m_ops.Record(due.item, OP_NONE);
            delete due.item;
        } else if (m_ops.IsUnchanged(due)) {
            m_ops.Record(due.item, OP_NONE);
        }
    }
    return false;
}

// The caller passes the count it read before its frame, so a build handed back during that frame
// ends the wait at once. False means that a whole step passed without one.
bool CZKDBUpdateMgr::waitForBuild(std::uint64_t finished)
{
    std::unique_lock<std::mutex> lock(m_mainMutex);
    return m_buildSignal.wait_for(lock, m_waitStep, [this, finished] { return m_finishedBuilds != finished; });
}

std::uint64_t CZKDBUpdateMgr::finishedBuilds()
{
    std::lock_guard<std::mutex> lock(m_mainMutex);
    return m_finishedBuilds;
}

// A snapshot: operations recorded after it wait for the next call, and rebuilds, running builds
// and held entries are left out.
std::vector<CZKDBUpdateMgr::SDueOp> CZKDBUpdateMgr::dueOps()
{
    std::lock_guard<std::mutex> lock(m_mainMutex);
    return m_ops.Listed([](int code) { return code == OP_SHOW || code == OP_REMOVE || code == OP_DELETE; });
}

// A delete only leaves the scene here; applyDue frees the object afterwards. Operations on an
// assembly that is not shown cost nothing.
void CZKDBUpdateMgr::ApplyOp(CZKDBAss* ass, int code, std::uint64_t& budget)
{
    if (code == OP_SHOW) {
        std::uint32_t cost = 0;
        ass->BuildDraw(cost);
        budget += cost;
        std::lock_guard<std::mutex> lock(m_shownMutex);
        m_shown.insert(ass);
        return;
    }
    std::lock_guard<std::mutex> lock(m_shownMutex);
    if (m_shown.erase(ass) != 0) {
        budget += kRemovalCost;
        ass->RemoveFromScene();
    }
}

void CZKDBUpdateMgr::pushCamera()
{
    ZKSmartUnigine::IZKUNContext* engine = context();
    ZKSmartUnigine::IZKUNEngineMgr* mgr = engine ? engine->GetEngineMgr() : nullptr;
    if (!mgr)
        return;
    m_cameras.Push(ReadEngineCamera(*mgr));
}

bool CZKDBUpdateMgr::hasPendingDelete(const std::map<CZKDBAss*, int>& codes) const
{
    for (const auto& entry : codes)
        if (entry.second == OP_DELETE)
            return true;
    return false;
}

// Runs frames itself until no delete is queued or deferred. It gives up when the number of
// operations has not fallen for m_waitStall, so deletes can still be pending on return.
void CZKDBUpdateMgr::WaitAllDeleted()
{
    using Clock = std::chrono::steady_clock;
    // The largest value makes the first count register as progress.
    std::size_t pending = std::size_t(-1);
    Clock::time_point progressed = Clock::now();
    for (;;) {
        OnUpdate();
        bool deferred = false;
        {
            std::lock_guard<std::mutex> lock(m_mainMutex);
            deferred = hasPendingDelete(m_deferred);
            if (!deferred && !m_ops.Has(OP_DELETE))
                return;
            if (m_ops.Size() < pending) {
                pending = m_ops.Size();
                progressed = Clock::now();
            }
        }
        if (Clock::now() - progressed > m_waitStall)
            return;
        // A deferred delete depends on a build thread, so it is worth sleeping for; a queued one
        // needs just the next frame, which follows at once.
        if (deferred)
            std::this_thread::sleep_for(m_waitStep);
    }
}

// Visits a project before those attached to it. The seen set keeps a project attached twice, or in
// a circle, from being visited again, and a project that fails to load as null is passed over.
template <class Visit>
void CZKDBUpdateMgr::forEachProject(IZKDBProj* proj, std::set<IZKDBProj*>& seen, Visit visit)
{
    if (!proj || !m_owner || !seen.insert(proj).second)
        return;
    std::vector<CZKDBAss*> asses;
    m_owner->GetProjAssList(proj, asses);
    visit(asses);
    IZKDBBimMgr* bim = proj->GetBimMgr();
    if (!bim)
        return;
    std::vector<ZKSmartFormat::SZKFTGuid> attached;
    bim->GetBimProjGuidAry(attached);
    for (const ZKSmartFormat::SZKFTGuid& guid : attached)
        forEachProject(bim->LoadBimProj(guid), seen, visit);
}

void CZKDBUpdateMgr::ShowProj(IZKDBProj* proj)
{
    std::set<IZKDBProj*> seen;
    forEachProject(proj, seen, [this](const std::vector<CZKDBAss*>& asses) {
        for (CZKDBAss* ass : asses)
            QueueRebuild(ass);
    });
}

void CZKDBUpdateMgr::HideProj(IZKDBProj* proj)
{
    std::set<IZKDBProj*> seen;
    forEachProject(proj, seen, [](const std::vector<CZKDBAss*>& asses) {
        for (CZKDBAss* ass : asses) {
            if (IsProviderAss(ass))
                ass->GetMod()->OnRemoveInScene();
            else
                ass->RemoveFromScene();
        }
    });
}

// Waits project by project: the lambda returns when one project is done or has stalled, and the
// attached projects follow in either case.
void CZKDBUpdateMgr::ShowProjAndWait(IZKDBProj* proj)
{
    using Clock = std::chrono::steady_clock;
    std::set<IZKDBProj*> seen;
    forEachProject(proj, seen, [this](const std::vector<CZKDBAss*>& asses) {
        for (CZKDBAss* ass : asses) {
            QueueRebuild(ass);
            // After the queueing, since QueueRebuild is what enters the assembly with its box.
            RemoveAssBorder(ass);
        }
        // Frames follow the builds: one is applied as soon as a build is
        // handed back, and the next at once while the budget left work due.
        // The camera goes to the selection again once the queued jobs are all
        // taken or a step passed without a build, so that they are not chosen
        // afresh per build.
        std::size_t pending = std::size_t(-1);
        Clock::time_point progressed = Clock::now();
        pushCamera();
        for (;;) {
            // Read before the frame, so that waitForBuild also notices a build finished while the
            // frame was applied.
            const std::uint64_t finished = finishedBuilds();
            const bool more = applyDue();
            // Counts the operations of the whole manager, so work queued for other projects
            // prolongs the wait.
            const std::size_t count = GetOpCount();
            if (count == 0)
                return;
            if (count < pending) {
                pending = count;
                progressed = Clock::now();
            }
            if (Clock::now() - progressed > m_waitStall)
                return;
            if (!more && (!waitForBuild(finished) || m_pool.PendingCount() == 0))
                pushCamera();
        }
    });
}

void CZKDBUpdateMgr::RebuildComp(IZKDBComp* comp)
{
    if (!comp || !m_owner)
        return;
    for (const ZKSmartFormat::SZKFTGuid& guid : comp->GetAssGuidSet())
        if (!m_owner->IsModRemoved(guid))
            if (CZKDBAss* ass = m_owner->FindAss(guid))
                QueueRebuild(ass);
}

void CZKDBUpdateMgr::RebuildAss(CZKDBMod* mod)
{
    if (mod && mod->GetAss())
        QueueRebuild(mod->GetAss());
}

ZKSmartUnigine::IZKUNContext* CZKDBUpdateMgr::context() const
{
    IZKDBDrawMgr* draw = m_owner ? m_owner->GetDrawMgr() : nullptr;
    return draw ? draw->GetContext() : nullptr;
}

}  // namespace ZKSmartDB
