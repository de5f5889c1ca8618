// The read-only operations of the component manager.
#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompKinds.h"
#include "plugins/engine/comp/CompProjects.h"

namespace QORA {
namespace UNIGINE {

namespace {

using CompMap = QMap<QString, std::shared_ptr<IComp>>;

}  // namespace

// Returns null when SharedComp finds nothing. The raw pointer does not keep the component alive,
// so it must not be used after the last shared_ptr to it is gone.
IComp* CNWCompMgr::GetComp(const QString& guid)
{
    Lock lock(m_registryMutex);
    return m_registry.SharedComp(guid).get();
}

// Filters what ForEachRoot hands over for guid. An empty type turns the filter off; otherwise the
// match is exact. Earlier contents of out are dropped.
void CNWCompMgr::GetDescendantComps(const QString& guid, QList<IComp*>& out, const QString& type)
{
    Lock lock(m_registryMutex);
    out.clear();
    // Only a capacity hint: it adds up the entries of the two outer maps, which are keyed by
    // project, not the components in them. The list still grows past it when needed.
    out.reserve(m_registry.ProjComps().size() + m_registry.BimProjComps().size());
    m_registry.ForEachRoot(guid, [&](IComp* comp) {
        if (type.isEmpty() || comp->GetType() == type) out.append(comp);
    });
}

void CNWCompMgr::GetDescendantCompGuids(const QString& guid, QStringList& out, const QString& type)
{
    Lock lock(m_registryMutex);
    out.clear();
    out.reserve(m_registry.ProjComps().size() + m_registry.BimProjComps().size());
    m_registry.ForEachRoot(guid, [&](IComp* comp) {
        if (type.isEmpty() || comp->GetType() == type) out.append(comp->GetGuid());
    });
}

// Same walk as GetDescendantComps, but compares GetInnerType, which is set separately from GetType
// and can differ from it.
void CNWCompMgr::GetDescendantCompsByInnerType(const QString& guid, QList<IComp*>& out, const QString& innerType)
{
    Lock lock(m_registryMutex);
    out.clear();
    out.reserve(m_registry.ProjComps().size() + m_registry.BimProjComps().size());
    m_registry.ForEachRoot(guid, [&](IComp* comp) {
        if (innerType.isEmpty() || comp->GetInnerType() == innerType) out.append(comp);
    });
}

void CNWCompMgr::GetAllComps(const QString& guid, QList<IComp*>& out, const QString& type)
{
    Lock lock(m_registryMutex);
    out.clear();
    // FlatSet gives a null pointer when there is no set for guid; out has been cleared by then, so
    // the caller gets an empty list and no stale entries.
    if (const CompMap* comps = m_registry.FlatSet(guid))
        for (const std::shared_ptr<IComp>& comp : *comps)
            if (type.isEmpty() || comp->GetType() == type) out.append(comp.get());
}

void CNWCompMgr::GetAllCompGuids(const QString& guid, QStringList& out, const QString& type)
{
    Lock lock(m_registryMutex);
    out.clear();
    if (const CompMap* comps = m_registry.FlatSet(guid))
        for (const std::shared_ptr<IComp>& comp : *comps)
            if (type.isEmpty() || comp->GetType() == type) out.append(comp->GetGuid());
}

// fn runs with the registry mutex held and while the live map is being iterated, so it must not
// add components to this set or remove them from it.
void CNWCompMgr::ForEachOwnComp(const QString& guid, const std::function<void(IComp&)>& fn)
{
    Lock lock(m_registryMutex);
    if (const CompMap* comps = m_registry.FlatSet(guid))
        for (const std::shared_ptr<IComp>& comp : *comps) fn(*comp);
}

void CNWCompMgr::GetCompsByType(const QString& guid, QMap<QString, QList<IComp*>>& out)
{
    Lock lock(m_registryMutex);
    out.clear();
    // operator[] creates the list on the first component of a type. Types a, b, a give a with two
    // entries and b with one; components without a type are gathered under the empty key.
    if (const CompMap* comps = m_registry.FlatSet(guid))
        for (const std::shared_ptr<IComp>& comp : *comps) out[comp->GetType()].append(comp.get());
}

// The strings returned are component types, not guids: each non-empty type once, in the order the
// set first yields it. Types a, empty, b, a give a, b.
QStringList CNWCompMgr::CollectDescendantGuids(const QString& guid)
{
    Lock lock(m_registryMutex);
    QStringList types;
    QSet<QString> seen;
    if (const CompMap* comps = m_registry.FlatSet(guid))
        for (const std::shared_ptr<IComp>& comp : *comps) {
            const QString type = comp->GetType();
            if (type.isEmpty() || seen.contains(type)) continue;
            seen.insert(type);
            types.append(type);
        }
    return types;
}

void CNWCompMgr::GetChildComps(const QString& guid, QList<IComp*>& out)
{
    Lock lock(m_registryMutex);
    out.clear();
    // BimSet yields several maps, which are joined into one list. The pointers are dereferenced
    // unchecked, so BimSet must not put a null among them.
    for (const CompMap* comps : m_registry.BimSet(guid))
        for (const std::shared_ptr<IComp>& comp : *comps) out.append(comp.get());
}

void CNWCompMgr::GetChildCompGuids(const QString& guid, QStringList& out)
{
    Lock lock(m_registryMutex);
    out.clear();
    for (const CompMap* comps : m_registry.BimSet(guid))
        for (const std::shared_ptr<IComp>& comp : *comps) out.append(comp->GetGuid());
}

QStringList CNWCompMgr::GetChildGuids(const QString& projGuid)
{
    Lock lock(m_registryMutex);
    return m_registry.projBimGuids.value(projGuid);
}

// Reverse lookup through projBimGuids: takes the component's own project guid and scans for the
// first project whose BIM list contains it. The result is empty for an unknown component and also
// for one whose project is in no such list.
QString CNWCompMgr::GetOwnerProjGuid(const QString& compGuid)
{
    Lock lock(m_registryMutex);
    IComp* comp = m_registry.SharedComp(compGuid).get();
    if (!comp) return QString();
    const QString projGuid = comp->GetProjectGuid();
    for (auto it = m_registry.projBimGuids.constBegin(); it != m_registry.projBimGuids.constEnd(); ++it)
        if (it.value().contains(projGuid)) return it.key();
    return QString();
}

// Holds the lock while GetBoundBimComps takes it again, so m_registryMutex has to be recursive.
// The guids are appended; out is not cleared.
void CNWCompMgr::GetBoundBimCompGuids(const QString& projGuid, QStringList& out)
{
    Lock lock(m_registryMutex);
    QList<std::shared_ptr<IComp>> comps;
    GetBoundBimComps(projGuid, comps);
    for (const std::shared_ptr<IComp>& comp : comps) out.append(comp->GetGuid());
}

// Follows two steps: a BIM-mode component names a project in kBindBimProjParam, and projBimGuids
// lists that project's BIM projects. If that list has two entries with 3 and 4 components, 7 are
// appended. Nothing is cleared or deduplicated, so two components bound to the same project append
// its components twice.
void CNWCompMgr::GetBoundBimComps(const QString& projGuid, QList<std::shared_ptr<IComp>>& out)
{
    Lock lock(m_registryMutex);
    auto project = m_registry.ProjComps().constFind(projGuid);
    if (project == m_registry.ProjComps().constEnd()) return;
    for (const std::shared_ptr<IComp>& comp : project.value()) {
        if (!comp->IsBimMode()) continue;
        for (const QString& bimGuid : m_registry.projBimGuids.value(comp->GetParam(kBindBimProjParam))) {
            auto bim = m_registry.BimProjComps().constFind(bimGuid);
            // A listed BIM project without an entry in BimProjComps is passed over, and the others
            // are still collected.
            if (bim == m_registry.BimProjComps().constEnd()) continue;
            for (const std::shared_ptr<IComp>& bound : bim.value()) out.append(bound);
        }
    }
}

void CNWCompMgr::GetBimBindings(const QString& projGuid, QMap<QString, QString>& out)
{
    Lock lock(m_registryMutex);
    for (const std::shared_ptr<IComp>& comp : m_registry.ProjComps().value(projGuid))
        if (comp->IsBimMode()) out.insert(comp->GetGuid(), comp->GetParam(kBindBimProjParam));
}

// Root components without BIM project ids get no key. Ids are appended to a list already in out,
// so filling the same map twice repeats them.
void CNWCompMgr::GetBimProjIdMap(const QString& projGuid, QMap<QString, QStringList>& out)
{
    Lock lock(m_registryMutex);
    for (const std::shared_ptr<IComp>& comp : m_registry.ProjComps().value(projGuid)) {
        if (!CompRegistry::IsRoot(comp.get())) continue;
        QStringList ids;
        comp->GetBimProjectIds(ids);
        if (!ids.isEmpty()) out[comp->GetGuid()].append(ids);
    }
}

void CNWCompMgr::GetCompsWithBimProjIds(const QString& projGuid, QList<std::shared_ptr<IComp>>& out)
{
    Lock lock(m_registryMutex);
    for (const std::shared_ptr<IComp>& comp : m_registry.ProjComps().value(projGuid)) {
        if (!CompRegistry::IsRoot(comp.get())) continue;
        QStringList ids;
        comp->GetBimProjectIds(ids);
        if (!ids.isEmpty()) out.append(comp);
    }
}

void CNWCompMgr::ForEachComp(const QString& compGuid, std::function<void(IComp*)> fn)
{
    Lock lock(m_registryMutex);
    m_registry.GroupWalk(compGuid, fn);
}

// Reports only the components of the walk that have at least one entry in GetAssGuids; the others
// are visited but left out. Adds to out without clearing it.
void CNWCompMgr::GetSubtreeGuids(const QString& compGuid, QStringList& out)
{
    Lock lock(m_registryMutex);
    m_registry.GroupWalk(compGuid, [&out](IComp* comp) {
        if (!comp->GetAssGuids().isEmpty()) out.append(comp->GetGuid());
    });
}

// Merges into box and never resets it, so the caller passes an empty box to get the extent of this
// subtree alone.
void CNWCompMgr::GetSubtreeBox(const QString& compGuid, CZKIMBoundingBox& box)
{
    Lock lock(m_registryMutex);
    m_registry.GroupWalk(compGuid, [&box](IComp* comp) {
        // The extent of a BIM-mode component is taken from the record of the project it is bound
        // to, not from its own border box. The returns in this branch leave the lambda only, so
        // the walk goes on with the next component.
        if (comp->GetInnerType() == CompKinds::kBimMode) {
            const QSharedPointer<IServerProjectModel> record = CompProjects::Record(comp->GetParam(kBindBimProjParam), false);
            if (!record) return;
            CZKIMBoundingBox bimBox;
            record->GetBimBox(bimBox);
            box.AddBox(bimBox);
            return;
        }
        CZKIMBoundingBox own;
        if (comp->GetBorderBox(own)) box.AddBox(own);
    });
}

// Leaves transf as the caller set it when the component is not found.
void CNWCompMgr::GetCompTransf(const QString& compGuid, CZKIMTransf& transf)
{
    Lock lock(m_registryMutex);
    if (IComp* comp = m_registry.SharedComp(compGuid).get()) transf = comp->GetTransf();
}

// Returns a reference to the member itself, so a caller that needs a fixed list has to copy it.
const QStringList& CNWCompMgr::GetPendingCompGuids()
{
    return m_pendingCompGuids;
}

}  // namespace UNIGINE
}  // namespace QORA
