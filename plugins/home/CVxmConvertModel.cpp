/*
 * Adds guid lookups and counts of converted rows to the generic object list, which holds the rows.
 * IndexOf finds the first row with a guid, and FindData and RemoveData build on it.
 */
#include "plugins/home/CVxmConvertModel.h"

#include <QList>

#include <algorithm>

namespace HalvoEditor {

int CVxmConvertModel::getCount() const {
    return entries().size();
}

QString CVxmConvertModel::getName(int index) const {
    const CVxmConvertData* item = entryAt(index);
    return item ? item->name() : QString();
}

int CVxmConvertModel::getValidCount() const {
    return int(std::count_if(entries().begin(), entries().end(),
                             [](const CVxmConvertData* item) { return item->state() == 0; }));
}

// The index counts all rows, not only the valid ones: with states 0, 2, 0 getValidCount is 2, yet
// index 1 gives an empty name and index 2 the last row's, so a caller has to walk up to getCount.
QString CVxmConvertModel::getValidName(int index) const {
    const CVxmConvertData* item = entryAt(index);
    return item && item->state() == 0 ? item->name() : QString();
}

void CVxmConvertModel::AddData(CVxmConvertData* item) {
    appendEntry(item);
}

int CVxmConvertModel::IndexOf(const QString& guid) const {
    return findRow([&guid](const CVxmConvertData* item) { return item->guid() == guid; });
}

CVxmConvertData* CVxmConvertModel::FindData(const QString& guid) const {
    return entryAt(IndexOf(guid));
}

void CVxmConvertModel::ResetData(const QVector<CVxmConvertData*>& items) {
    // The views drop their delegates of the old rows first.
    resetEntries(QList<CVxmConvertData*>(items.begin(), items.end()), OldEntries::DeleteLater);
}

CVxmConvertData* CVxmConvertModel::RemoveData(const QString& guid) {
    const int index = IndexOf(guid);
    return index < 0 ? nullptr : takeEntry(index);
}

}  // namespace HalvoEditor
