#include "plugins/editor/core/CBimDownLoadModel.h"

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/editor/comptree/DbGuids.h"

namespace Terrix {

namespace {

template <class T, class Signal>
void SetValue(CBimDownLoadData& entry, T& member, const T& value, Signal changed) {
    if (member == value) return;
    member = value;
    emit(entry.*changed)();
}

}  // namespace

void CBimDownLoadData::setCompID(const QString& compID) {
    SetValue(*this, m_compID, compID, &CBimDownLoadData::compIDChanged);
}

void CBimDownLoadData::setCompName(const QString& compName) {
    SetValue(*this, m_compName, compName, &CBimDownLoadData::compNameChanged);
}

void CBimDownLoadData::setBimProjID(const QString& bimProjID) {
    SetValue(*this, m_bimProjID, bimProjID, &CBimDownLoadData::bimProjChanged);
}

void CBimDownLoadData::setCompStatues(int status) {
    SetValue(*this, m_compStatues, status, &CBimDownLoadData::compStatuesChanged);
}

void CBimDownLoadData::setBBimMode(bool bimMode) {
    SetValue(*this, m_bBimMode, bimMode, &CBimDownLoadData::bBimModeChanged);
}

void CBimDownLoadData::setProgress(double progress) {
    SetValue(*this, m_progress, progress, &CBimDownLoadData::progressChanged);
}

CBimDownLoadModel::CBimDownLoadModel(QObject* parent) : QAbstractListModel(parent) {
    qRegisterMetaType<CBimDownLoadData*>("CBimDownLoadData*");
}

CBimDownLoadModel::~CBimDownLoadModel() {
    qDeleteAll(m_entries);
}

int CBimDownLoadModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_entries.size();
}

QVariant CBimDownLoadModel::data(const QModelIndex& index, int role) const {
    if (role != kDataRole || !index.isValid() || index.row() >= m_entries.size()) return {};
    return QVariant::fromValue(m_entries[index.row()]);
}

QHash<int, QByteArray> CBimDownLoadModel::roleNames() const {
    return {{kDataRole, "listData"}};
}

void CBimDownLoadModel::addModel(const QString& compID, const QString& bimProj, const QString& aliasName,
                                 bool bBimMode) {
    if (indexOf(compID) >= 0) return;
    ZKSmartDB::IZKDBProjMgr* store = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    ZKSmartDB::IZKDBProj* project = store ? store->OpenProj(DbGuid(bimProj), L"") : nullptr;
    if (!project) return;
    auto* entry = new CBimDownLoadData;
    entry->setCompID(compID);
    entry->setCompName(aliasName.isEmpty() ? QString::fromStdWString(project->GetName()) : aliasName);
    entry->setBimProjID(bimProj);
    entry->setBBimMode(bBimMode);
    beginInsertRows(QModelIndex(), m_entries.size(), m_entries.size());
    m_entries.append(entry);
    endInsertRows();
    UpdateCount();
}

void CBimDownLoadModel::delModel(const QString& compID) {
    const int row = indexOf(compID);
    if (row < 0) return;
    beginRemoveRows(QModelIndex(), row, row);
    delete m_entries.takeAt(row);
    endRemoveRows();
    UpdateCount();
}

int CBimDownLoadModel::indexOf(const QString& compID) const {
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_entries[row]->compID() == compID) return row;
    return -1;
}

CBimDownLoadData* CBimDownLoadModel::getModel(const QString& compID) const {
    const int row = indexOf(compID);
    return row < 0 ? nullptr : m_entries[row];
}

void CBimDownLoadModel::setCompStatues(const QString& compID, int status) {
    for (CBimDownLoadData* entry : m_entries)
        if (entry->compID() == compID) entry->setCompStatues(status);
}

void CBimDownLoadModel::setProgress(const QString& compID, double progress) {
    for (CBimDownLoadData* entry : m_entries)
        if (entry->compID() == compID) entry->setProgress(progress);
}

void CBimDownLoadModel::setResultMap(const QString& compID, const QMap<QString, QStringList>& resultMap) {
    if (CBimDownLoadData* entry = getModel(compID)) entry->resultMap = resultMap;
}

void CBimDownLoadModel::clearModels() {
    beginResetModel();
    qDeleteAll(m_entries);
    m_entries.clear();
    endResetModel();
    UpdateCount();
}

void CBimDownLoadModel::UpdateCount() {
    m_count = m_entries.size();
    emit countChanged();
}

}  // namespace Terrix
