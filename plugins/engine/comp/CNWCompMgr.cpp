#include "plugins/engine/comp/CNWCompMgr.h"

#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "framework/kernel/IFramework.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CompGuids.h"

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
        comps.insert(key, std::move(comp));
    }
    return comps;
}

// Enters the wrappers under key, replacing those of the same GUID; no entry for none.
void Merge(CNWCompMgr::Registry& registry, const QString& key, const CompMap& comps)
{
    if (comps.isEmpty()) return;
    auto found = registry.find(key);
    if (found == registry.end()) {
        registry.insert(key, comps);
        return;
    }
    for (auto it = comps.begin(); it != comps.end(); ++it) found->insert(it.key(), it.value());
}

}  // namespace

CNWCompMgr::CNWCompMgr() = default;

CNWCompMgr::~CNWCompMgr() = default;

QString CNWCompMgr::GetName() const
{
    return QString::fromLatin1(kCompMgrName);
}

IUnigineProjectMgr* CNWCompMgr::ProjectMgr()
{
    return dynamic_cast<IUnigineProjectMgr*>(GetFramework()->GetMgrObject(QString::fromLatin1(kProjectMgrName)));
}

QSharedPointer<IServerProjectModel> CNWCompMgr::ProjectRecord(const QString& projGuid, bool open)
{
    QSharedPointer<IServerProjectModel> record;
    if (IUnigineProjectMgr* mgr = ProjectMgr()) mgr->GetProjectRecord(record, projGuid, open);
    return record;
}

ZKSmartDB::IZKDBProjMgr* CNWCompMgr::DbProjMgr()
{
    return ZKSmartDB::GetIDBDirector()->GetProjMgr();
}

CNWCompMgr::ProjectContext CNWCompMgr::Context(const QString& projGuid)
{
    ProjectContext context;
    context.record = ProjectRecord(projGuid, false);
    if (!context.record) return context;
    context.dbProject = context.record->GetProject();
    context.dbMgr = DbProjMgr();
    return context;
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
    return nullptr;
}

IComp* CNWCompMgr::RefuseByDb(ZKSmartDB::IZKDBProjMgr* dbMgr)
{
    const QString reason = QString::fromStdWString(dbMgr->GetLastError());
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
    m_registry.projComps[projGuid].insert(comp->GuidKey(), comp);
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
    const QSharedPointer<IServerProjectModel> record = ProjectRecord(projGuid, false);
    if (!record) return;
    ZKSmartDB::IZKDBProj* project = record->GetProject();
    if (!project || !project->GetProjMgr()) return;
    CompMap comps = WrapProjectComps(project, this);
    QList<ZKSmartDB::IZKDBProj*> bimProjects;
    record->GetBimProjects(bimProjects);
    QList<QPair<QString, CompMap>> bimComps;
    for (ZKSmartDB::IZKDBProj* bim : bimProjects)
        if (bim) bimComps.append({GuidText(bim->GetGuid()), WrapProjectComps(bim, this)});

    Lock lock(m_registryMutex);
    Merge(m_registry.projComps, projGuid, comps);
    for (const QPair<QString, CompMap>& bim : bimComps) {
        Merge(m_registry.bimProjComps, bim.first, bim.second);
        m_registry.projBimGuids[projGuid].append(bim.first);
    }
}

void CNWCompMgr::UnloadProjectComps(const QString& projGuid)
{
    Lock lock(m_registryMutex);
    m_registry.projComps.remove(projGuid);
    const QStringList bimGuids = m_registry.projBimGuids.value(projGuid);
    for (const QString& bimGuid : bimGuids) m_registry.bimProjComps.remove(bimGuid);
    m_registry.projBimGuids.remove(projGuid);
}

void CNWCompMgr::ReloadProjectComps(const QString& projGuid)
{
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
