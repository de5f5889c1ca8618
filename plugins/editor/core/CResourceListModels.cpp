/*
 * Holds the texts of resource entries and the lists that QML edits them through. The base list
 * handles adding, removing and clearing, and leaves the kind of a new entry to the subclass's
 * NewEntry. The indexed setters look the entry up by row, ignore a row outside the list, and end
 * in the entry's own setter, which emits only when the text differs.
 */
#include "plugins/editor/core/CResourceListModels.h"

namespace Terrix {

namespace {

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

void CResourceListModel::addModel() {
    appendEntry(NewEntry());
}

void CResourceListModel::delModel(int refIndex) {
    if (isRow(refIndex)) removeEntry(refIndex);
}

void CResourceListModel::clear() {
    clearEntries();
}

QObject* CResourceListModel::entry(int index) const {
    return entryAt(index);
}

void CTerrainListModel::setPath(int index, const QString& strPath) {
    // At casts statically without a check, which relies on this list holding nothing but what its
    // NewEntry creates.
    if (auto* found = At<CTerrainListData>(index)) found->setPath(strPath);
}

void CTerrainListModel::setTerAddr(int index, const QString& strUrl) {
    if (auto* found = At<CTerrainListData>(index)) found->setAddr(strUrl);
}

void CPhotographyListModel::setUrl(int index, const QString& strUrl) {
    if (auto* found = At<CPhotographyListData>(index)) found->setAddr(strUrl);
}

}  // namespace Terrix
