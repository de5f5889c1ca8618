/*
 * Keeps an editable list of floors for a view, each entry holding the project floors matched to
 * it, grouped by project GUID. Selection and the current row are separate: a plain click sets
 * both, while toggling or selecting a range leaves no current row (-1). Renaming, moving and
 * adding matches act on the current row and do nothing without one. Changes to matches or to the
 * current row emit curMatchedFloorsChanged, after which curMatchedFloors gives the new list.
 */
#include "plugins/editor/core/CFloorTempModel.h"

#include <QJsonObject>

#include <algorithm>

namespace Terrix {

CFloorTempData::CFloorTempData(const QString& floorName, const MatchedFloors& childFloors)
    : m_floorName(floorName), m_childFloors(childFloors) {}

void CFloorTempData::setFloorName(const QString& name) {
    if (m_floorName == name) return;
    m_floorName = name;
    emit floorNameChanged();
}

void CFloorTempData::setIsSelected(bool selected) {
    if (m_selected == selected) return;
    m_selected = selected;
    emit isSelectedChanged();
}

CFloorTempModel::~CFloorTempModel() {
    // The entries are created without a parent, so the model has to delete them itself.
    qDeleteAll(m_entries);
}

int CFloorTempModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant CFloorTempModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !IsValid(index.row()) || role != kDataRole) return QVariant();
    return QVariant::fromValue(m_entries.at(index.row()));
}

QHash<int, QByteArray> CFloorTempModel::roleNames() const {
    return {{kDataRole, "listData"}};
}

QJsonArray CFloorTempModel::curMatchedFloors() const {
    QJsonArray floors;
    if (!IsValid(m_current)) return floors;
    const MatchedFloors& matched = m_entries.at(m_current)->childFloors();
    // The result is grouped by project, and the GUID comes from the map key.
    for (auto project = matched.cbegin(); project != matched.cend(); ++project)
        for (const TMatchedFloor& floor : project.value())
            floors.append(QJsonObject{{"floorName", floor.floorName}, {"projGuid", project.key()}, {"projName", floor.projName}});
    return floors;
}

void CFloorTempModel::SetCurrent(int index) {
    if (m_current == index) return;
    m_current = index;
    emit curMatchedFloorsChanged();
}

void CFloorTempModel::clearAndSelected(int index) {
    if (!IsValid(index)) return;
    for (CFloorTempData* entry : m_entries) entry->setIsSelected(false);
    m_entries.at(index)->setIsSelected(true);
    SetCurrent(index);
}

void CFloorTempModel::ctrlSelected(int index) {
    if (!IsValid(index)) return;
    CFloorTempData* entry = m_entries.at(index);
    entry->setIsSelected(!entry->isSelected());
    // Even when one floor remains selected there is no current row, so edits wait for a plain
    // click.
    SetCurrent(-1);
}

void CFloorTempModel::regionSelected(int nBegin, int nEnd) {
    if (!IsValid(nBegin) || !IsValid(nEnd)) return;
    for (CFloorTempData* entry : m_entries) entry->setIsSelected(false);
    // The ends may come in either order and both count: 5 and 2 select rows 2 to 5.
    for (int row = std::min(nBegin, nEnd); row <= std::max(nBegin, nEnd); ++row) m_entries.at(row)->setIsSelected(true);
    SetCurrent(-1);
}

void CFloorTempModel::setFloors(const QList<TTempFloor>& floors) {
    beginResetModel();
    qDeleteAll(m_entries);
    m_entries.clear();
    for (const TTempFloor& floor : floors) m_entries.append(new CFloorTempData(floor.floorName, floor.childFloors));
    endResetModel();
    // The current row number is kept, so the matches to show may now be those of another floor.
    emit curMatchedFloorsChanged();
}

bool CFloorTempModel::HasName(const QString& name) const {
    for (const CFloorTempData* entry : m_entries)
        if (entry->floorName() == name) return true;
    return false;
}

bool CFloorTempModel::addFloor(const QString& name) {
    if (HasName(name)) return false;
    // The new floor goes right below the current one, so current row 2 gives row 3; without a
    // current row it goes to the top. The current row stays where it was.
    const int row = IsValid(m_current) ? m_current + 1 : 0;
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(row, new CFloorTempData(name, MatchedFloors()));
    endInsertRows();
    return true;
}

bool CFloorTempModel::renameCurrent(const QString& name) {
    if (!IsValid(m_current)) return false;
    CFloorTempData* current = m_entries.at(m_current);
    // Tested before HasName, which would find the current floor itself and refuse its own name.
    if (current->floorName() == name) return true;
    if (HasName(name)) return false;
    current->setFloorName(name);
    return true;
}

bool CFloorTempModel::addMatched(const QString& projGuid, const QString& projName, const QString& floorName) {
    if (!IsValid(m_current)) return false;
    // The index operator creates the project's list on its first match.
    m_entries.at(m_current)->childFloors()[projGuid].append({projGuid, projName, floorName});
    emit curMatchedFloorsChanged();
    return true;
}

bool CFloorTempModel::RemoveMatched(CFloorTempData& entry, const QString& projGuid, const QString& floorName) {
    auto project = entry.childFloors().find(projGuid);
    if (project == entry.childFloors().end()) return false;
    QList<TMatchedFloor>& floors = project.value();
    for (int i = 0; i < floors.size(); ++i) {
        if (floors.at(i).floorName != floorName) continue;
        floors.removeAt(i);
        // A project whose last floor is gone loses its key too, so no empty list stays behind. The
        // erase ends the life of the list that floors refers to, hence the return right after it.
        if (floors.isEmpty()) entry.childFloors().erase(project);
        return true;
    }
    return false;
}

bool CFloorTempModel::removeFromCurrent(const QString& projGuid, const QString& floorName) {
    if (!IsValid(m_current)) return false;
    RemoveMatched(*m_entries.at(m_current), projGuid, floorName);
    emit curMatchedFloorsChanged();
    // True means there was a current floor, not that a match was found and removed.
    return true;
}

void CFloorTempModel::removeAnywhere(const QString& projGuid, const QString& floorName) {
    for (CFloorTempData* entry : m_entries) {
        if (!RemoveMatched(*entry, projGuid, floorName)) continue;
        emit curMatchedFloorsChanged();
        // Stops at the first entry in row order that had the match; later entries keep theirs.
        return;
    }
}

void CFloorTempModel::removeSelected() {
    // Goes from the last row up, so a removal does not shift rows still to be checked: with 1 and
    // 3 selected, 3 goes first and 1 keeps its number.
    for (int row = m_entries.size() - 1; row >= 0; --row) {
        if (!m_entries.at(row)->isSelected()) continue;
        beginRemoveRows(QModelIndex(), row, row);
        delete m_entries.takeAt(row);
        endRemoveRows();
    }
    SetCurrent(-1);
}

void CFloorTempModel::Swap(int first, int second) {
    beginResetModel();
    m_entries.swapItemsAt(first, second);
    endResetModel();
    // The current row follows the moved floor: moving row 3 up swaps it with 2 and makes 2
    // current. The entries themselves change places, so their selection goes with them.
    m_current = second;
    emit curMatchedFloorsChanged();
}

void CFloorTempModel::moveUp() {
    if (m_current <= 0 || !IsValid(m_current)) return;
    Swap(m_current, m_current - 1);
}

void CFloorTempModel::moveDown() {
    // The last row cannot move down: with 5 floors, row 4 stops here, and so does any row of an
    // empty list.
    if (m_current < 0 || m_current >= m_entries.size() - 1) return;
    Swap(m_current, m_current + 1);
}

QList<TTempFloor> CFloorTempModel::allFloors() const {
    QList<TTempFloor> floors;
    // Taken in row order, so earlier moves show in the result.
    for (const CFloorTempData* entry : m_entries) floors.append({entry->floorName(), entry->childFloors()});
    return floors;
}

QList<TTempFloor> CFloorTempModel::selectedFloors() const {
    QList<TTempFloor> floors;
    for (const CFloorTempData* entry : m_entries)
        if (entry->isSelected()) floors.append({entry->floorName(), entry->childFloors()});
    return floors;
}

}  // namespace Terrix
