#pragma once

// The component wrappers of the loaded projects and of their BIM projects, by
// project GUID and then component GUID, with the BIM projects of each loaded
// project in loading order, and the walks over them. Not locked: its owner's
// lock is held around every use.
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

struct CompRegistry {
    using CompMap = QMap<QString, std::shared_ptr<IComp>>;
    using Registry = QMap<QString, CompMap>;

    Registry projComps;
    Registry bimProjComps;
    QMap<QString, QStringList> projBimGuids;

    // The own components of a project or, failing that, of a BIM project.
    const CompMap* FlatSet(const QString& guid) const;
    // The components of a BIM project, or of the BIM projects of a loaded project.
    QList<const CompMap*> BimSet(const QString& guid) const;
    // The component under either registry; null when there is none.
    std::shared_ptr<IComp> SharedComp(const QString& guid) const;
    // Whether either registry holds this very component under the key; the
    // component itself is not touched.
    bool Holds(const QString& guid, const IComp* comp) const;

    // Enters a loaded project's wrappers and those of its BIM projects,
    // replacing wrappers of the same GUID; an empty map enters no project.
    void Enter(const QString& projGuid, const CompMap& comps, const QList<QPair<QString, CompMap>>& bimComps);
    // Drops a project and its BIM projects.
    void Leave(const QString& projGuid);
    // A component that is no group member, or a group's head.
    static bool IsRoot(IComp* comp);
    // The roots among FlatSet.
    void ForEachRoot(const QString& guid, const std::function<void(IComp*)>& fn) const;
    // The component's group head and the head's children tree, or the
    // component alone outside a group; each component once.
    void GroupWalk(const QString& compGuid, const std::function<void(IComp*)>& fn) const;
    // The components of the loaded projects (not of BIM projects) with one of the GUIDs.
    QList<IComp*> CollectByGuids(const QStringList& guids) const;
};

}  // namespace UNIGINE
}  // namespace QORA
