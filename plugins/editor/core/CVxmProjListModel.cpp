/*
 * Maps GUIDs to rows of the base list model, which stores and removes the entries.
 */
#include "plugins/editor/core/CVxmProjListModel.h"

#include <QMetaType>

namespace Terrix {

void CVxmProjListModel::add(const QString& guid, const QString& name) {
    if (guid.isEmpty() || name.isEmpty()) return;
    // Makes the pointer type known by name to Qt's meta-type system; registering it again on later
    // calls is harmless.
    qRegisterMetaType<CVxmProjData*>("CVxmProjData*");
    appendEntry(new CVxmProjData(guid, name));
}

void CVxmProjListModel::remove(const QString& guid) {
    const int row = findRow([&guid](const CVxmProjData* entry) { return entry->projGuid() == guid; });
    // A negative row means that no entry matched.
    if (row >= 0) removeEntry(row);
}

void CVxmProjListModel::clear() {
    clearEntries();
}

QStringList CVxmProjListModel::guids() const {
    QStringList guids;
    for (const CVxmProjData* entry : entries()) guids.append(entry->projGuid());
    return guids;
}

}  // namespace Terrix
