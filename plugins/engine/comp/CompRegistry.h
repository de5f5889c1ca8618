#pragma once

// The component wrappers of the loaded projects and of their BIM projects, by
// project GUID and then component GUID, with the BIM projects of each loaded
// project in loading order. Not locked: its owner's lock is held around
// every use.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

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
};

}  // namespace UNIGINE
}  // namespace QORA
