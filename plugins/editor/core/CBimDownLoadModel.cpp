/*
 * Holds the rows that QML shows for BIM downloads and conversions. Entry setters share SetValue,
 * which signals real changes only, and the model's own setters look entries up by compID and pass
 * the value on. Adding, deleting and clearing go through the base class and must be followed by
 * UpdateCount, because the count is a stored copy.
 */
#include "plugins/editor/core/CBimDownLoadModel.h"

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/editor/comptree/DbGuids.h"

namespace Terrix {

namespace {

template <class T, class Signal>
void SetValue(CBimDownLoadData& entry, T& member, const T& value, Signal changed) {
    // An equal value ends here without a signal, so reporting progress 0.45 twice updates QML
    // once.
    if (member == value) return;
    // Stored before the signal goes out, so that handlers reading the property get the new value.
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

void CBimDownLoadData::setErrorText(const QString& text) {
    SetValue(*this, m_errorText, text, &CBimDownLoadData::errorTextChanged);
}

CBimDownLoadModel::CBimDownLoadModel(QObject* parent) : CObjectListModel("listData", parent) {
    qRegisterMetaType<CBimDownLoadData*>("CBimDownLoadData*");
}

void CBimDownLoadModel::addModel(const QString& compID, const QString& bimProj, const QString& aliasName,
                                 bool bBimMode) {
    if (indexOf(compID) >= 0) return;
    ZKSmartDB::IZKDBProjMgr* store = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    ZKSmartDB::IZKDBProj* project = store ? store->OpenProj(DbGuid(bimProj), L"") : nullptr;
    // Checked before the entry is created, so a project that cannot be opened leaves nothing to
    // free.
    if (!project) return;
    // The entry is filled in completely before it is appended, so views never see a row without
    // its key or name.
    auto* entry = new CBimDownLoadData;
    entry->setCompID(compID);
    entry->setCompName(aliasName.isEmpty() ? QString::fromStdWString(project->GetName()) : aliasName);
    entry->setBimProjID(bimProj);
    entry->setBBimMode(bBimMode);
    appendEntry(entry);
    UpdateCount();
}

void CBimDownLoadModel::delModel(const QString& compID) {
    const int row = indexOf(compID);
    if (row < 0) return;
    removeEntry(row);
    UpdateCount();
}

int CBimDownLoadModel::indexOf(const QString& compID) const {
    return findRow([&compID](const CBimDownLoadData* entry) { return entry->compID() == compID; });
}

CBimDownLoadData* CBimDownLoadModel::getModel(const QString& compID) const {
    // Callers test the result for null, so entryAt has to turn the negative row of an unknown
    // compID into null.
    return entryAt(indexOf(compID));
}

void CBimDownLoadModel::setCompStatues(const QString& compID, int status) {
    for (CBimDownLoadData* entry : entries())
        if (entry->compID() == compID) entry->setCompStatues(status);
}

void CBimDownLoadModel::setProgress(const QString& compID, double progress) {
    // An unknown compID matches nothing, so progress that arrives after its entry was deleted has
    // no effect.
    for (CBimDownLoadData* entry : entries())
        if (entry->compID() == compID) entry->setProgress(progress);
}

void CBimDownLoadModel::setErrorText(const QString& compID, const QString& text) {
    for (CBimDownLoadData* entry : entries())
        if (entry->compID() == compID) entry->setErrorText(text);
}

void CBimDownLoadModel::setResultMap(const QString& compID, const QMap<QString, QStringList>& resultMap) {
    // resultMap is a plain member without a change signal, so QML is not told about it.
    if (CBimDownLoadData* entry = getModel(compID)) entry->resultMap = resultMap;
}

void CBimDownLoadModel::clearModels() {
    resetEntries({});
    UpdateCount();
}

void CBimDownLoadModel::UpdateCount() {
    // The signal below goes out even if the number is the same, as when an empty list is cleared.
    m_count = entries().size();
    emit countChanged();
}

}  // namespace Terrix
