#include "plugins/engine/comp/CompRegistry.h"

#include <QSet>

#include <unordered_set>

#include "plugins/engine/comp/CompGuids.h"

namespace QORA {
namespace UNIGINE {

namespace {

void Merge(CompRegistry::Registry& registry, const QString& key, const CompRegistry::CompMap& comps)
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

const CompRegistry::CompMap* CompRegistry::FlatSet(const QString& guid) const
{
    auto project = projComps.constFind(guid);
    if (project != projComps.constEnd()) return &project.value();
    auto bim = bimProjComps.constFind(guid);
    if (bim != bimProjComps.constEnd()) return &bim.value();
    return nullptr;
}

QList<const CompRegistry::CompMap*> CompRegistry::BimSet(const QString& guid) const
{
    auto bim = bimProjComps.constFind(guid);
    if (bim != bimProjComps.constEnd()) return {&bim.value()};
    QList<const CompMap*> sets;
    for (const QString& bimGuid : projBimGuids.value(guid)) {
        auto found = bimProjComps.constFind(bimGuid);
        if (found != bimProjComps.constEnd()) sets.append(&found.value());
    }
    return sets;
}

std::shared_ptr<IComp> CompRegistry::SharedComp(const QString& guid) const
{
    for (const Registry* registry : {&projComps, &bimProjComps})
        for (const CompMap& comps : *registry) {
            auto found = comps.constFind(guid);
            if (found != comps.constEnd()) return found.value();
        }
    return nullptr;
}

bool CompRegistry::Holds(const QString& guid, const IComp* comp) const
{
    for (const Registry* registry : {&projComps, &bimProjComps})
        for (const CompMap& comps : *registry) {
            auto found = comps.constFind(guid);
            if (found != comps.constEnd() && found.value().get() == comp) return true;
        }
    return false;
}

void CompRegistry::Enter(const QString& projGuid, const CompMap& comps,
                         const QList<QPair<QString, CompMap>>& bimComps)
{
    Merge(projComps, projGuid, comps);
    for (const QPair<QString, CompMap>& bim : bimComps) {
        Merge(bimProjComps, bim.first, bim.second);
        // A project loaded again lists each of its BIM projects once.
        QStringList& bimGuids = projBimGuids[projGuid];
        if (!bimGuids.contains(bim.first)) bimGuids.append(bim.first);
    }
}

void CompRegistry::Leave(const QString& projGuid)
{
    projComps.remove(projGuid);
    const QStringList bimGuids = projBimGuids.value(projGuid);
    for (const QString& bimGuid : bimGuids) bimProjComps.remove(bimGuid);
    projBimGuids.remove(projGuid);
}

bool CompRegistry::IsRoot(IComp* comp)
{
    return comp->GetGroupId().isEmpty() || comp->IsGroupHead();
}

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
    IComp* head = SharedComp(comp->GetGroupId()).get();
    if (!head) {
        fn(comp);
        return;
    }
    // Children come from the registries; a component met twice (a cycle in
    // stored data) is visited once.
    std::unordered_set<IComp*> visited;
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

QList<IComp*> CompRegistry::CollectByGuids(const QStringList& guids) const
{
    const QSet<QString> wanted(guids.begin(), guids.end());
    QList<IComp*> found;
    for (const CompMap& comps : projComps)
        for (const std::shared_ptr<IComp>& comp : comps)
            if (wanted.contains(comp->GetGuid())) found.append(comp.get());
    return found;
}

}  // namespace UNIGINE
}  // namespace QORA
