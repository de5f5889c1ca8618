/*
 * Holds component wrappers in two registries, one for loaded projects and one for BIM projects,
 * plus a hash that finds a single component by GUID. Calls that change the maps do so first and
 * then correct the hash, through Entered for arrivals and Reindex for departures. When several
 * maps hold the same GUID, the hash follows Scan's order, so a loaded project's wrapper wins over
 * a BIM project's. GroupWalk resolves heads and children through the hash and can therefore cross
 * from one project into another.
 */
#include "plugins/engine/comp/CompRegistry.h"

#include <QSet>

#include <unordered_set>

#include "plugins/engine/comp/CompGuids.h"

namespace QORA {
namespace UNIGINE {

void CompRegistry::Merge(Registry& registry, const QString& key, const CompMap& comps)
{
    if (comps.isEmpty()) return;
    auto found = registry.find(key);
    // An existing project is merged entry by entry and keeps what comps does not mention: {A, B}
    // merged with {B', C} becomes {A, B', C}.
    if (found == registry.end()) {
        registry.insert(key, comps);
    } else {
        for (auto it = comps.begin(); it != comps.end(); ++it) found->insert(it.key(), it.value());
    }
    m_byGuid.reserve(m_byGuid.size() + comps.size());
    // Runs once the map is complete, because Entered may rescan the maps and has to find the new
    // wrappers there.
    for (auto it = comps.begin(); it != comps.end(); ++it) Entered(it.key(), it.value());
}

// The pointer leads into the registry's own map, so it must not be kept across a call that changes
// the registry.
const CompRegistry::CompMap* CompRegistry::FlatSet(const QString& guid) const
{
    auto project = m_projComps.constFind(guid);
    if (project != m_projComps.constEnd()) return &project.value();
    auto bim = m_bimProjComps.constFind(guid);
    if (bim != m_bimProjComps.constEnd()) return &bim.value();
    return nullptr;
}

QList<const CompRegistry::CompMap*> CompRegistry::BimSet(const QString& guid) const
{
    auto bim = m_bimProjComps.constFind(guid);
    if (bim != m_bimProjComps.constEnd()) return {&bim.value()};
    QList<const CompMap*> sets;
    // An unknown GUID gives an empty list here and so no sets. A BIM project entered without
    // components is listed but has no map, hence the check.
    for (const QString& bimGuid : projBimGuids.value(guid)) {
        auto found = m_bimProjComps.constFind(bimGuid);
        if (found != m_bimProjComps.constEnd()) sets.append(&found.value());
    }
    return sets;
}

std::shared_ptr<IComp> CompRegistry::SharedComp(const QString& guid) const
{
    return m_byGuid.value(guid);
}

std::shared_ptr<IComp> CompRegistry::Scan(const QString& guid) const
{
    for (const Registry* registry : {&m_projComps, &m_bimProjComps})
        for (const CompMap& comps : *registry) {
            auto found = comps.constFind(guid);
            if (found != comps.constEnd()) return found.value();
        }
    return nullptr;
}

// Asks the maps instead of simply erasing, since a GUID dropped from one project may still be held
// by another, whose wrapper then takes over the entry.
void CompRegistry::Reindex(const QString& guid)
{
    std::shared_ptr<IComp> comp = Scan(guid);
    if (comp)
        m_byGuid.insert(guid, std::move(comp));
    else
        m_byGuid.remove(guid);
}

// The new wrapper need not win: if a loaded project already holds the GUID, one entered under a
// BIM project leaves the entry with the loaded project's wrapper.
void CompRegistry::Entered(const QString& guid, const std::shared_ptr<IComp>& comp)
{
    // A GUID no map held before has the one just entered.
    if (!m_byGuid.contains(guid))
        m_byGuid.insert(guid, comp);
    else
        Reindex(guid);
}

bool CompRegistry::Holds(const QString& guid, const IComp* comp) const
{
    for (const Registry* registry : {&m_projComps, &m_bimProjComps})
        for (const CompMap& comps : *registry) {
            auto found = comps.constFind(guid);
            if (found != comps.constEnd() && found.value().get() == comp) return true;
        }
    return false;
}

void CompRegistry::Enter(const QString& projGuid, const CompMap& comps,
                         const QList<QPair<QString, CompMap>>& bimComps)
{
    Merge(m_projComps, projGuid, comps);
    for (const QPair<QString, CompMap>& bim : bimComps) {
        Merge(m_bimProjComps, bim.first, bim.second);
        // A project loaded again lists each of its BIM projects once.
        QStringList& bimGuids = projBimGuids[projGuid];
        if (!bimGuids.contains(bim.first)) bimGuids.append(bim.first);
    }
}

void CompRegistry::Leave(const QString& projGuid)
{
    // The taken maps supply the keys to reindex below; for an unknown project take gives an empty
    // map.
    QList<CompMap> left{m_projComps.take(projGuid)};
    const QStringList bimGuids = projBimGuids.value(projGuid);
    for (const QString& bimGuid : bimGuids) left.append(m_bimProjComps.take(bimGuid));
    projBimGuids.remove(projGuid);
    // With both registries empty no GUID can have another holder, so clearing the hash replaces
    // one scan per component.
    if (m_projComps.isEmpty() && m_bimProjComps.isEmpty()) {
        m_byGuid.clear();
        return;
    }
    for (const CompMap& comps : left)
        for (auto it = comps.begin(); it != comps.end(); ++it) Reindex(it.key());
}

void CompRegistry::Insert(const QString& projGuid, const QString& guid, std::shared_ptr<IComp> comp)
{
    // The index operator creates the project's map if there is none yet.
    m_projComps[projGuid].insert(guid, comp);
    Entered(guid, comp);
}

void CompRegistry::Remove(const QString& projGuid, const QString& guid)
{
    for (Registry* registry : {&m_projComps, &m_bimProjComps}) {
        auto project = registry->find(projGuid);
        // A map emptied this way stays under its key, so FlatSet still returns it, with no
        // components, instead of null.
        if (project != registry->end()) project->remove(guid);
    }
    Reindex(guid);
}

bool CompRegistry::IsRoot(IComp* comp)
{
    return comp->GetGroupId().isEmpty() || comp->IsGroupHead();
}

// The loop runs over the live map, so fn must not enter or remove components.
void CompRegistry::ForEachRoot(const QString& guid, const std::function<void(IComp*)>& fn) const
{
    if (const CompMap* comps = FlatSet(guid))
        for (const std::shared_ptr<IComp>& comp : *comps)
            if (IsRoot(comp.get())) fn(comp.get());
}

void CompRegistry::GroupWalk(const QString& compGuid, const std::function<void(IComp*)>& fn) const
{
    IComp* comp = SharedComp(compGuid).get();
    if (!comp) return;
    // A group ID is looked up as the GUID of the group's head. From here on the walk depends on
    // the head alone: a member is visited only if the children lists lead to it.
    IComp* head = SharedComp(comp->GetGroupId()).get();
    if (!head) {
        fn(comp);
        return;
    }
    // Children come from the registries; a component met twice (a cycle in
    // stored data) is visited once.
    std::unordered_set<IComp*> visited;
    // The children are read after fn has run, so a change fn makes to them affects the walk. If H
    // lists "A,,B" and A lists "H", the calls are H, A, B: the empty part is skipped and H is not
    // repeated.
    std::function<void(IComp*)> visit = [&](IComp* node) {
        if (!visited.insert(node).second) return;
        fn(node);
        const QString children = node->GetParam(kChildrenParam);
        if (children.isEmpty()) return;
        for (const QString& part : SplitChildren(children))
            if (IComp* child = part.isEmpty() ? nullptr : SharedComp(part).get()) visit(child);
    };
    visit(head);
}

// The result follows project and then component key order, not the order of guids, and a GUID held
// by two loaded projects is found twice.
QList<IComp*> CompRegistry::CollectByGuids(const QStringList& guids) const
{
    const QSet<QString> wanted(guids.begin(), guids.end());
    QList<IComp*> found;
    for (const CompMap& comps : m_projComps)
        for (const std::shared_ptr<IComp>& comp : comps)
            if (wanted.contains(comp->GetGuid())) found.append(comp.get());
    return found;
}

}  // namespace UNIGINE
}  // namespace QORA
