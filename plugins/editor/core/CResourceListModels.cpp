#include "plugins/editor/core/CResourceListModels.h"

namespace Terrix {

namespace {

constexpr int kEntryRole = Qt::UserRole;

// Stores the text and tells of it when it differs.
template <class Entry>
void SetText(Entry* entry, QString& field, const QString& text, void (Entry::*changed)()) {
    if (field == text) return;
    field = text;
    emit (entry->*changed)();
}

}  // namespace

void CTerrainListData::setPath(const QString& path) {
    SetText(this, m_path, path, &CTerrainListData::pathChanged);
}

void CTerrainListData::setAddr(const QString& addr) {
    SetText(this, m_addr, addr, &CTerrainListData::addrChanged);
}

void CPhotographyListData::setAddr(const QString& addr) {
    SetText(this, m_addr, addr, &CPhotographyListData::addrChanged);
}

void CI3SListData::setUrl(const QString& url) {
    SetText(this, m_url, url, &CI3SListData::urlChanged);
}

CResourceListModel::~CResourceListModel() {
    qDeleteAll(m_entries);
}

int CResourceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant CResourceListModel::data(const QModelIndex& index, int role) const {
    QObject* found = role == kEntryRole && index.isValid() ? entry(index.row()) : nullptr;
    return found ? QVariant::fromValue(found) : QVariant();
}

QHash<int, QByteArray> CResourceListModel::roleNames() const {
    return {{kEntryRole, "listData"}};
}

void CResourceListModel::addModel() {
    beginInsertRows(QModelIndex(), m_entries.size(), m_entries.size());
    m_entries.append(NewEntry());
    endInsertRows();
}

void CResourceListModel::delModel(int refIndex) {
    if (refIndex < 0 || refIndex >= m_entries.size()) return;
    beginRemoveRows(QModelIndex(), refIndex, refIndex);
    delete m_entries.takeAt(refIndex);
    endRemoveRows();
}

void CResourceListModel::clear() {
    if (m_entries.isEmpty()) return;
    beginResetModel();
    qDeleteAll(m_entries);
    m_entries.clear();
    endResetModel();
}

QObject* CResourceListModel::entry(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries.at(index) : nullptr;
}

void CTerrainListModel::setPath(int index, const QString& strPath) {
    if (auto* found = At<CTerrainListData>(index)) found->setPath(strPath);
}

void CTerrainListModel::setTerAddr(int index, const QString& strUrl) {
    if (auto* found = At<CTerrainListData>(index)) found->setAddr(strUrl);
}

void CPhotographyListModel::setUrl(int index, const QString& strUrl) {
    if (auto* found = At<CPhotographyListData>(index)) found->setAddr(strUrl);
}

}  // namespace Terrix
