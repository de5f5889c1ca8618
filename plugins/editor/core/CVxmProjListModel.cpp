#include "plugins/editor/core/CVxmProjListModel.h"

#include <QMetaType>

namespace Terrix {

CVxmProjListModel::~CVxmProjListModel() {
    beginResetModel();
    qDeleteAll(m_entries);
    m_entries.clear();
    endResetModel();
}

int CVxmProjListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant CVxmProjListModel::data(const QModelIndex& index, int role) const {
    if (role != kDataRole || !index.isValid() || index.row() >= m_entries.size()) return QVariant();
    return QVariant::fromValue(m_entries.at(index.row()));
}

QHash<int, QByteArray> CVxmProjListModel::roleNames() const {
    return {{kDataRole, "viewData"}};
}

void CVxmProjListModel::add(const QString& guid, const QString& name) {
    if (guid.isEmpty() || name.isEmpty()) return;
    qRegisterMetaType<CVxmProjData*>("CVxmProjData*");
    beginInsertRows(QModelIndex(), m_entries.size(), m_entries.size());
    m_entries.append(new CVxmProjData(guid, name));
    endInsertRows();
}

void CVxmProjListModel::remove(const QString& guid) {
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row)->projGuid() != guid) continue;
        beginRemoveRows(QModelIndex(), row, row);
        delete m_entries.takeAt(row);
        endRemoveRows();
        return;
    }
}

void CVxmProjListModel::clear() {
    if (m_entries.isEmpty()) return;
    beginResetModel();
    qDeleteAll(m_entries);
    m_entries.clear();
    endResetModel();
}

QStringList CVxmProjListModel::guids() const {
    QStringList guids;
    for (const CVxmProjData* entry : m_entries) guids.append(entry->projGuid());
    return guids;
}

}  // namespace Terrix
