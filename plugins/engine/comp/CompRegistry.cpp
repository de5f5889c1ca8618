#include "plugins/engine/comp/CompRegistry.h"

namespace QORA {
namespace UNIGINE {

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

}  // namespace UNIGINE
}  // namespace QORA
