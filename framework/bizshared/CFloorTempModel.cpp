/*
 * Applies the user's edits to the custom floor rows through one current index, kept apart from
 * each row's selected flag. The selection calls set or drop that index first; adding, renaming,
 * matching and moving then work on the row it names, and with no such row they fail or do nothing,
 * except that adding falls back to the top. Plain copies of the rows go in through setFloorRows
 * and come out through the getters, so the selected rows have to be read before
 * removeSelectedModel drops them.
 */
#include "framework/bizshared/CFloorTempModel.h"

#include <QJsonObject>

#include <algorithm>

namespace BIZSHARED {
namespace FLOORINFO {

CFloorTempData::CFloorTempData(const QString& floorName, const MatchedFloorMap& matchedFloors)
    : m_floorName(floorName), m_matchedFloors(matchedFloors) {}

void CFloorTempData::setFloorName(const QString& name) {
    if (m_floorName == name) return;
    m_floorName = name;
    emit floorNameChanged();
}

void CFloorTempData::setIsSelected(bool selected) {
    if (m_isSelected == selected) return;
    m_isSelected = selected;
    emit isSelectedChanged();
}

bool CFloorTempData::removeMatchedFloor(const QString& projGuid, const QString& floorName) {
    const auto model = m_matchedFloors.find(projGuid);
    if (model == m_matchedFloors.end()) return false;
    QList<TProjFloor>& floors = model.value();
    const auto found =
        std::find_if(floors.begin(), floors.end(), [&](const TProjFloor& floor) { return floor.floorName == floorName; });
    if (found == floors.end()) return false;
    floors.erase(found);
    // Keeps the rule that no key maps to an empty list. The erase comes last because floors refers
    // to the value inside this map entry.
    if (floors.isEmpty()) m_matchedFloors.erase(model);
    return true;
}

QJsonArray CFloorTempModel::curMatchedFloors() const {
    QJsonArray floors;
    const CFloorTempData* row = currentRow();
    if (!row) return floors;
    for (auto model = row->matchedFloors().cbegin(); model != row->matchedFloors().cend(); ++model)
        for (const TProjFloor& floor : model.value())
            floors.append(QJsonObject{{"floorName", floor.floorName}, {"projGuid", model.key()}, {"projName", floor.projName}});
    return floors;
}

void CFloorTempModel::clearAndSelected(int index) {
    if (!isRow(index)) return;
    // Has to come before the new flag is set, or it would deselect the chosen row as well.
    clearSelected();
    entryAt(index)->setIsSelected(true);
    setCurrentIndex(index);
}

void CFloorTempModel::ctrlSelected(int index) {
    if (!isRow(index)) return;
    CFloorTempData* row = entryAt(index);
    row->setIsSelected(!row->isSelected());
    setCurrentIndex(-1);
}

void CFloorTempModel::regionSelected(int nBegin, int nEnd) {
    // One bad end leaves the selection as it was. The ends may come in either order: 4 and 2
    // select rows 2, 3 and 4.
    if (!isRow(nBegin) || !isRow(nEnd)) return;
    clearSelected();
    for (int row = std::min(nBegin, nEnd); row <= std::max(nBegin, nEnd); ++row) entryAt(row)->setIsSelected(true);
    setCurrentIndex(-1);
}

bool CFloorTempModel::addModel(const QString& floorName) {
    if (hasFloorName(floorName)) return false;
    // With row 2 current the new row becomes 3, so the current index still names the same row.
    insertEntry(currentRow() ? m_currentIndex + 1 : 0, new CFloorTempData(floorName, {}));
    return true;
}

bool CFloorTempModel::changeFloorName(const QString& newName) {
    CFloorTempData* row = currentRow();
    if (!row) return false;
    // Tested before hasFloorName, which would find this very row and refuse its unchanged name.
    if (row->floorName() == newName) return true;
    if (hasFloorName(newName)) return false;
    row->setFloorName(newName);
    return true;
}

void CFloorTempModel::moveUpCurrentModel() {
    // An index below 1 is the top row or no row; currentRow() also catches an index past the end,
    // which setFloorRows can leave behind.
    if (m_currentIndex < 1 || !currentRow()) return;
    swapWithCurrent(m_currentIndex - 1);
}

void CFloorTempModel::movedownCurrentModel() {
    // The test for a negative index is needed because -1 + 1 is 0, a real row in a filled list.
    if (m_currentIndex < 0 || !isRow(m_currentIndex + 1)) return;
    swapWithCurrent(m_currentIndex + 1);
}

void CFloorTempModel::swapWithCurrent(int other) {
    swapEntries(m_currentIndex, other);
    m_currentIndex = other;
    emit curMatchedFloorsChanged();
}

bool CFloorTempModel::hasFloorName(const QString& name) const {
    return findRow([&name](const CFloorTempData* row) { return row->floorName() == name; }) >= 0;
}

bool CFloorTempModel::addCurMatchedFloor(const QString& projGuid, const QString& projName, const QString& floorName) {
    CFloorTempData* row = currentRow();
    if (!row) return false;
    // The subscript creates the model's list on its first match, and the append fills it at once.
    row->matchedFloors()[projGuid].append(TProjFloor{projGuid, projName, floorName});
    emit curMatchedFloorsChanged();
    return true;
}

bool CFloorTempModel::removeCurMatchedFloor(const QString& projGuid, const QString& floorName) {
    CFloorTempData* row = currentRow();
    if (!row) return false;
    row->removeMatchedFloor(projGuid, floorName);
    emit curMatchedFloorsChanged();
    return true;
}

void CFloorTempModel::removeMatchedFloor(const QString& projGuid, const QString& floorName) {
    // Stops at the first holder, so a floor matched twice needs two calls.
    for (CFloorTempData* row : entries()) {
        if (!row->removeMatchedFloor(projGuid, floorName)) continue;
        emit curMatchedFloorsChanged();
        return;
    }
}

void CFloorTempModel::setFloorRows(const QList<TFloorRow>& rows) {
    QList<CFloorTempData*> items;
    for (const TFloorRow& row : rows) items.append(new CFloorTempData(row.floorName, row.matchedFloors));
    resetEntries(items);
    // The kept index may now name another row or none, so the shown floors are announced as
    // changed.
    emit curMatchedFloorsChanged();
}

QList<TFloorRow> CFloorTempModel::getAllFloorRows() const {
    QList<TFloorRow> rows;
    for (const CFloorTempData* row : entries()) rows.append(TFloorRow{row->floorName(), row->matchedFloors()});
    return rows;
}

QList<TFloorRow> CFloorTempModel::getSelectedFloorRows() const {
    QList<TFloorRow> rows;
    for (const CFloorTempData* row : entries())
        if (row->isSelected()) rows.append(TFloorRow{row->floorName(), row->matchedFloors()});
    return rows;
}

void CFloorTempModel::removeSelectedModel() {
    // Runs from the end so that a removal does not shift rows still to be visited.
    for (int row = entries().size() - 1; row >= 0; --row)
        if (entryAt(row)->isSelected()) removeEntry(row);
    setCurrentIndex(-1);
}

void CFloorTempModel::clearSelected() {
    for (CFloorTempData* row : entries()) row->setIsSelected(false);
}

void CFloorTempModel::setCurrentIndex(int index) {
    // Silent for an unchanged index; callers that alter the current row's floors emit the signal
    // themselves.
    if (m_currentIndex == index) return;
    m_currentIndex = index;
    emit curMatchedFloorsChanged();
}

}  // namespace FLOORINFO
}  // namespace BIZSHARED
