/*
 * Offers a JSON array as an editable list of one column. SetValues swaps the whole array within a
 * model reset, while setData, insertRows and removeRows change it in place and announce just the
 * rows concerned. Only SetValues emits valuesChanged.
 */
#include "framework/utility/CSerialModel.h"

namespace NWUTILITY {

namespace {

bool isValueRole(int role) { return role == Qt::DisplayRole || role == Qt::EditRole; }

}  // namespace

void CSerialModel::SetValues(const QJsonArray& values) {
    beginResetModel();
    m_values = values;
    endResetModel();
    emit valuesChanged();
}

// Guards the array access in data and setData, so a stale index past the end is refused.
bool CSerialModel::holds(const QModelIndex& index) const {
    return index.isValid() && index.column() == 0 && index.row() >= 0 && index.row() < m_values.size();
}

int CSerialModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_values.size(); }

QVariant CSerialModel::data(const QModelIndex& index, int role) const {
    if (!isValueRole(role) || !holds(index)) return {};
    return QVariant::fromValue(m_values.at(index.row()));
}

bool CSerialModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!isValueRole(role) || !holds(index)) return false;
    m_values[index.row()] = QJsonValue::fromVariant(value);
    // Both roles read the same stored value, so both are reported as changed.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags CSerialModel::flags(const QModelIndex& index) const {
    const Qt::ItemFlags base = QAbstractListModel::flags(index);
    if (index.isValid()) return base | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    // The invalid index stands for the space outside the rows; accepting drops there lets an item
    // land between rows.
    return base | Qt::ItemIsDropEnabled;
}

bool CSerialModel::insertRows(int row, int count, const QModelIndex& parent) {
    // A row equal to the count is allowed and appends.
    if (count < 1 || row < 0 || row > rowCount(parent) || parent.isValid()) return false;
    // The last row is inclusive: three rows inserted at 2 are announced as 2 to 4.
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) m_values.insert(row, QJsonValue());
    endInsertRows();
    return true;
}

bool CSerialModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (count < 1 || row < 0 || row + count > rowCount(parent) || parent.isValid()) return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    // The rest moves up after each removal, so the same row is removed again: two rows at 1 of [a,
    // b, c, d] leave [a, d].
    for (int i = 0; i < count; ++i) m_values.removeAt(row);
    endRemoveRows();
    return true;
}

QModelIndex CSerialModel::sibling(int row, int column, const QModelIndex& index) const {
    // The given index only has to be valid; its own row plays no part.
    if (!index.isValid() || column != 0 || row < 0 || row >= m_values.size()) return {};
    return createIndex(row, 0);
}

Qt::DropActions CSerialModel::supportedDropActions() const {
    // Moving is added to the base's actions so that a view can offer to reorder rows by dragging.
    return QAbstractListModel::supportedDropActions() | Qt::MoveAction;
}

}  // namespace NWUTILITY
