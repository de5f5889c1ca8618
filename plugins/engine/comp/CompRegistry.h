#pragma once

// The component wrappers of the loaded projects and of their BIM projects, by
// project GUID and then component GUID, with the BIM projects of each loaded
// project in loading order, and the walks over them. A GUID index answers the
// look-up of one component; the component maps change only through the
// registry's own calls, each of which keeps the index as the maps say. Not
// locked: its owner's lock is held around every use.
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QPair>

#include <functional>
#include <memory>

#include "plugins/engine/api/IComp.h"

namespace QORA {
namespace UNIGINE {

class CompRegistry {
public:
    using CompMap = QMap<QString, std::shared_ptr<IComp>>;
    using Registry = QMap<QString, CompMap>;

    const Registry& ProjComps() const { return m_projComps; }
    const Registry& BimProjComps() const { return m_bimProjComps; }
    QMap<QString, QStringList> projBimGuids;

    // The own components of a project or, failing that, of a BIM project.
    const CompMap* FlatSet(const QString& guid) const;
    // The components of a BIM project, or of the BIM projects of a loaded project.
    QList<const CompMap*> BimSet(const QString& guid) const;
    // The component under either registry, the loaded projects' first, each
    // registry in project GUID order; null when there is none.
    std::shared_ptr<IComp> SharedComp(const QString& guid) const;
    // Whether either registry holds this very component under the key; the
    // component itself is not touched.
    bool Holds(const QString& guid, const IComp* comp) const;

    // Enters a loaded project's wrappers and those of its BIM projects,
    // replacing wrappers of the same GUID; an empty map enters no project.
    void Enter(const QString& projGuid, const CompMap& comps, const QList<QPair<QString, CompMap>>& bimComps);
    // Drops a project and its BIM projects.
    void Leave(const QString& projGuid);
    // Enters one wrapper among a loaded project's own, replacing one of the same GUID.
    void Insert(const QString& projGuid, const QString& guid, std::shared_ptr<IComp> comp);
    // Drops the GUID from the project's own components and from the BIM
    // project of that GUID.
    void Remove(const QString& projGuid, const QString& guid);
    // A component that is no group member, or a group's head.
    static bool IsRoot(IComp* comp);
    // The roots among FlatSet.
    void ForEachRoot(const QString& guid, const std::function<void(IComp*)>& fn) const;
    // The component's group head and the head's children tree, or the
    // component alone outside a group; each component once.
    void GroupWalk(const QString& compGuid, const std::function<void(IComp*)>& fn) const;
    // The components of the loaded projects (not of BIM projects) with one of the GUIDs.
    QList<IComp*> CollectByGuids(const QStringList& guids) const;

private:
    // SharedComp's answer read from the maps.
    std::shared_ptr<IComp> Scan(const QString& guid) const;
    // The index entry of the GUID set to what the maps hold.
    void Reindex(const QString& guid);
    // The index after the wrapper was entered under the GUID.
    void Entered(const QString& guid, const std::shared_ptr<IComp>& comp);
    void Merge(Registry& registry, const QString& key, const CompMap& comps);

    Registry m_projComps;
    Registry m_bimProjComps;
    QHash<QString, std::shared_ptr<IComp>> m_byGuid;
};

}  // namespace UNIGINE
}  // namespace QORA
