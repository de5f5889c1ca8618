/*
 * Holds the editable floor rows as heap objects that the model owns and hands to the view by
 * pointer. The current row and the selection are separate states: name changes, moves and matching
 * act on the current row, while removal in bulk and getSelectedFloorRows use the selection flags.
 * Whatever may alter the current row's matches emits curMatchedFloorsChanged, upon which
 * curMatchedFloors is built afresh. Rows enter and leave between the model's begin and end calls,
 * so that attached views stay in step.
 */
#include "plugins/home/CFloorTempModel.h"

#include <QJsonObject>

#include <algorithm>

namespace HalvoEditor {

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

void CFloorTempData::removeMatchedFloor(const QString& projGuid, const QString& floorName) {
    // operator[] creates an empty list for an unknown model; the isEmpty check at the end takes it
    // out again, so no key is left with an empty list.
    QList<TProjFloor>& floors = m_matchedFloors[projGuid];
    const auto found = std::find_if(floors.begin(), floors.end(),
                                    [&](const TProjFloor& floor) { return floor.floorName == floorName; });
    if (found != floors.end()) floors.erase(found);
    if (floors.isEmpty()) m_matchedFloors.remove(projGuid);
}

bool CFloorTempData::holdsFloor(const QString& projGuid, const QString& floorName) const {
    // value() rather than operator[], so that asking never adds a key.
    const QList<TProjFloor> floors = m_matchedFloors.value(projGuid);
    return std::any_of(floors.begin(), floors.end(),
                       [&](const TProjFloor& floor) { return floor.floorName == floorName; });
}

CFloorTempModel::~CFloorTempModel() {
    if (m_items.isEmpty()) return;
    beginResetModel();
    deleteItems();
    endResetModel();
}

int CFloorTempModel::rowCount(const QModelIndex&) const { return m_items.size(); }

QVariant CFloorTempModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !isRow(index.row()) || role != kListDataRole) return {};
    // The view gets the row object itself and follows name and selection through that object's own
    // signals, which is why the setters need no dataChanged.
    return QVariant::fromValue(m_items[index.row()]);
}

QHash<int, QByteArray> CFloorTempModel::roleNames() const { return {{kListDataRole, "listData"}}; }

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
    clearSelected();
    m_items[index]->setIsSelected(true);
    setCurrentIndex(index);
}

void CFloorTempModel::ctrlSelected(int index) {
    if (!isRow(index)) return;
    m_items[index]->setIsSelected(!m_items[index]->isSelected());
    // After a toggle no row is current, even if just one stays selected, so curMatchedFloors is
    // empty and edits of the current row return false.
    setCurrentIndex(-1);
}

void CFloorTempModel::regionSelected(int nBegin, int nEnd) {
    if (!isRow(nBegin) || !isRow(nEnd)) return;
    clearSelected();
    // The ends may come in either order: 4 and 2 select rows 2, 3 and 4.
    for (int row = std::min(nBegin, nEnd); row <= std::max(nBegin, nEnd); ++row) m_items[row]->setIsSelected(true);
    setCurrentIndex(-1);
}

bool CFloorTempModel::addModel(const QString& floorName) {
    if (hasFloorName(floorName)) return false;
    // With row 1 current the new row becomes row 2, so the current index still names the same row.
    const int position = currentRow() ? m_currentIndex + 1 : 0;
    auto* item = new CFloorTempData;
    item->setFloorName(floorName);
    beginInsertRows(QModelIndex(), position, position);
    m_items.insert(position, item);
    endInsertRows();
    return true;
}

bool CFloorTempModel::changeFloorName(const QString& newName) {
    CFloorTempData* row = currentRow();
    if (!row) return false;
    // Tested before hasFloorName, which would find the current row itself and refuse its unchanged
    // name.
    if (row->floorName() == newName) return true;
    if (hasFloorName(newName)) return false;
    row->setFloorName(newName);
    return true;
}

void CFloorTempModel::moveUpCurrentModel() {
    // The index can lie past the last row after setFloorRows brought fewer rows, hence the isRow
    // test as well.
    if (m_currentIndex < 1 || !isRow(m_currentIndex)) return;
    swapWithCurrent(m_currentIndex - 1);
}

void CFloorTempModel::movedownCurrentModel() {
    if (m_currentIndex < 0 || !isRow(m_currentIndex + 1)) return;
    swapWithCurrent(m_currentIndex + 1);
}

void CFloorTempModel::swapWithCurrent(int other) {
    beginResetModel();
    m_items.swapItemsAt(m_currentIndex, other);
    endResetModel();
    // The current index follows the moved row: with A, B, C and index 2, moving up gives A, C, B
    // and index 1.
    m_currentIndex = other;
    emit curMatchedFloorsChanged();
}

bool CFloorTempModel::hasFloorName(const QString& name) const {
    return std::any_of(m_items.begin(), m_items.end(), [&](const CFloorTempData* item) { return item->floorName() == name; });
}

bool CFloorTempModel::addCurMatchedFloor(const QString& projGuid, const QString& projName, const QString& floorName) {
    CFloorTempData* row = currentRow();
    if (!row) return false;
    // The first match for a model creates its list. Duplicates are not filtered: a floor added
    // twice is listed twice, and each removal takes one entry.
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
    for (CFloorTempData* item : m_items) {
        if (!item->holdsFloor(projGuid, floorName)) continue;
        item->removeMatchedFloor(projGuid, floorName);
        // Emitted whichever row held the floor, since that may be the current one.
        emit curMatchedFloorsChanged();
        return;
    }
}

void CFloorTempModel::setFloorRows(const QList<TFloorRow>& rows) {
    beginResetModel();
    deleteItems();
    for (const TFloorRow& row : rows) {
        auto* item = new CFloorTempData;
        item->setFloorName(row.floorName);
        item->matchedFloors() = row.matchedFloors;
        m_items.append(item);
    }
    endResetModel();
    // The kept index may now name a different row or none, and setCurrentIndex is not involved, so
    // the change is announced here.
    emit curMatchedFloorsChanged();
}

QList<TFloorRow> CFloorTempModel::getAllFloorRows() const {
    QList<TFloorRow> rows;
    for (const CFloorTempData* item : m_items) rows.append(TFloorRow{item->floorName(), item->matchedFloors()});
    return rows;
}

QList<TFloorRow> CFloorTempModel::getSelectedFloorRows() const {
    QList<TFloorRow> rows;
    for (const CFloorTempData* item : m_items)
        if (item->isSelected()) rows.append(TFloorRow{item->floorName(), item->matchedFloors()});
    return rows;
}

void CFloorTempModel::removeSelectedModel() {
    // Runs from the end because takeAt shifts the later rows up. Going forward with rows 1 and 2
    // selected, removing row 1 would move the other to 1 and the loop would skip it.
    for (int row = m_items.size() - 1; row >= 0; --row) {
        if (!m_items[row]->isSelected()) continue;
        beginRemoveRows(QModelIndex(), row, row);
        delete m_items.takeAt(row);
        endRemoveRows();
    }
    // Removal may have shifted the rows, so the old index could name another one.
    setCurrentIndex(-1);
}

void CFloorTempModel::clearSelected() {
    for (CFloorTempData* item : m_items) item->setIsSelected(false);
}

void CFloorTempModel::setCurrentIndex(int index) {
    if (m_currentIndex == index) return;
    m_currentIndex = index;
    emit curMatchedFloorsChanged();
}

void CFloorTempModel::deleteItems() {
    // Both callers run this inside a model reset, so views do not ask for rows whose objects are
    // gone.
    qDeleteAll(m_items);
    m_items.clear();
}

}  // namespace HalvoEditor
