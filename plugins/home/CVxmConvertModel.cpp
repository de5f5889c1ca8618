#include "plugins/home/CVxmConvertModel.h"

#include <algorithm>

namespace HalvoEditor {

CVxmConvertModel::~CVxmConvertModel() {
    if (m_items.isEmpty()) return;
    beginResetModel();
    qDeleteAll(m_items);
    m_items.clear();
    endResetModel();
}

int CVxmConvertModel::rowCount(const QModelIndex&) const {
    return m_items.size();
}

QVariant CVxmConvertModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size() || role != ListDataRole) return {};
    return QVariant::fromValue(static_cast<QObject*>(m_items[index.row()]));
}

QHash<int, QByteArray> CVxmConvertModel::roleNames() const {
    return {{ListDataRole, "listData"}};
}

int CVxmConvertModel::getCount() const {
    return m_items.size();
}

QString CVxmConvertModel::getName(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index]->name() : QString();
}

int CVxmConvertModel::getValidCount() const {
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [](const CVxmConvertData* item) { return item->state() == 0; }));
}

QString CVxmConvertModel::getValidName(int index) const {
    if (index < 0 || index >= m_items.size() || m_items[index]->state() != 0) return {};
    return m_items[index]->name();
}

void CVxmConvertModel::AddData(CVxmConvertData* item) {
    beginInsertRows({}, m_items.size(), m_items.size());
    m_items.append(item);
    endInsertRows();
}

int CVxmConvertModel::IndexOf(const QString& guid) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i]->guid() == guid) return i;
    return -1;
}

CVxmConvertData* CVxmConvertModel::FindData(const QString& guid) const {
    const int index = IndexOf(guid);
    return index < 0 ? nullptr : m_items[index];
}

void CVxmConvertModel::ResetData(const QVector<CVxmConvertData*>& items) {
    beginResetModel();
    const QVector<CVxmConvertData*> old = m_items;
    m_items = items;
    endResetModel();
    // The views drop their delegates of the old rows first.
    for (CVxmConvertData* item : old) item->deleteLater();
}

CVxmConvertData* CVxmConvertModel::RemoveData(const QString& guid) {
    const int index = IndexOf(guid);
    if (index < 0) return nullptr;
    beginRemoveRows({}, index, index);
    CVxmConvertData* item = m_items.takeAt(index);
    endRemoveRows();
    return item;
}

}  // namespace HalvoEditor
