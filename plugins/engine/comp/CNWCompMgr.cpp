/*
 * Builds wrappers for a project's database components and keeps them in a registry by project and
 * GUID. Loading collects the project's wrappers and those of its BIM projects first, then enters
 * them together under the registry mutex. The same mutex guards the text of the last refusal,
 * which failing operations record through Refuse.
 */
#include "plugins/engine/comp/CNWCompMgr.h"

#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompProjects.h"

namespace QORA {
namespace UNIGINE {

namespace {

using CompMap = QMap<QString, std::shared_ptr<IComp>>;

// Wrappers of every live component of a database project, by GUID text.
CompMap WrapProjectComps(ZKSmartDB::IZKDBProj* project, CNWCompMgr* manager)
{
    CompMap comps;
    ZKSmartDB::IZKDBProjMgr* mgr = project ? project->GetProjMgr() : nullptr;
    if (!mgr) return comps;
    std::vector<ZKSmartDB::IZKDBComp*> dbComps;
    mgr->GetCompAry(project, dbComps, std::wstring());
    for (ZKSmartDB::IZKDBComp* dbComp : dbComps) {
        auto comp = std::make_shared<CNWComp>(dbComp, manager);
        const QString key = comp->GuidKey();
        // The key is copied beforehand because argument order is unspecified: comp could already
        // be moved from when its key is read. For equal GUID texts the later component replaces
        // the earlier.
        comps.insert(key, std::move(comp));
    }
    return comps;
}

}  // namespace

CNWCompMgr::CNWCompMgr() = default;

CNWCompMgr::~CNWCompMgr() = default;

QString CNWCompMgr::GetName() const
{
    return QString::fromLatin1(kCompMgrName);
}

QString CNWCompMgr::LastError() const
{
    Lock lock(m_registryMutex);
    return m_lastError;
}

IComp* CNWCompMgr::Refuse(const QString& reason)
{
    Lock lock(m_registryMutex);
    m_lastError = reason;
    // Null lets a caller record the reason and fail in one return statement.
    return nullptr;
}

IComp* CNWCompMgr::RefuseByDb(ZKSmartDB::IZKDBProjMgr* dbMgr)
{
    const QString reason = QString::fromStdWString(dbMgr->GetLastError());
    // An empty database error leaves the sentence without a colon; an error "x" gives "the model
    // database refused: x".
    return Refuse(QStringLiteral("the model database refused") + (reason.isEmpty() ? QString() : ": " + reason));
}

QString CNWCompMgr::NotLoaded(const QString& projGuid)
{
    return QStringLiteral("project ") + projGuid + QStringLiteral(" is not loaded");
}

QString CNWCompMgr::NoComp(const QString& guid)
{
    return QStringLiteral("no component ") + guid;
}

CNWComp* CNWCompMgr::Register(const QString& projGuid, ZKSmartDB::IZKDBComp* dbComp)
{
    auto comp = std::make_shared<CNWComp>(dbComp, this);
    // Takes no lock itself, so the caller must hold m_registryMutex. The raw pointer returned
    // lives on through the registry's share of the wrapper.
    m_registry.Insert(projGuid, comp->GuidKey(), comp);
    return comp.get();
}

void CNWCompMgr::NotifyAdded(const QString& projGuid, IComp* comp, bool notify)
{
    if (!notify) return;
    const QStringList guids{comp->GetGuid()};
    NotifyObservers([&](ICompObserver* o) { o->OnCompAdded(projGuid, guids); });
}

void CNWCompMgr::LoadProjectComps(const QString& projGuid)
{
    // The wrappers are made outside the lock: a load on a worker thread keeps
    // the registries free for the user-interface thread until it swaps them in.
    const QSharedPointer<IServerProjectModel> record = CompProjects::Record(projGuid, false);
    // This and the next early return leave the registry as it was.
    if (!record) return;
    ZKSmartDB::IZKDBProj* project = record->GetProject();
    if (!project || !project->GetProjMgr()) return;
    CompMap comps = WrapProjectComps(project, this);
    QList<ZKSmartDB::IZKDBProj*> bimProjects;
    record->GetBimProjects(bimProjects);
    QList<QPair<QString, CompMap>> bimComps;
    for (ZKSmartDB::IZKDBProj* bim : bimProjects)
        if (bim) bimComps.append({GuidText(bim->GetGuid()), WrapProjectComps(bim, this)});

    // Locked just for the swap, so readers never see the project without its BIM components.
    Lock lock(m_registryMutex);
    m_registry.Enter(projGuid, comps, bimComps);
}

void CNWCompMgr::UnloadProjectComps(const QString& projGuid)
{
    Lock lock(m_registryMutex);
    m_registry.Leave(projGuid);
}

void CNWCompMgr::ReloadProjectComps(const QString& projGuid)
{
    // Held across both steps so no other thread finds the project unloaded in between. Both calls
    // lock the mutex again, so it must allow re-entry by the same thread.
    Lock lock(m_registryMutex);
    UnloadProjectComps(projGuid);
    LoadProjectComps(projGuid);
}

void CNWCompMgr::AddCompObserver(ICompObserver* observer, int priority)
{
    AddObserver(observer, priority);
}

void CNWCompMgr::RemoveCompObserver(ICompObserver* observer)
{
    RemoveObserver(observer);
}

}  // namespace UNIGINE
}  // namespace QORA
