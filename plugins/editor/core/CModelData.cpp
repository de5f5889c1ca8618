/*
 * Setters of a model list entry. Each passes its field and change signal to one helper, which
 * stores and announces a value only if it differs.
 */
#include "plugins/editor/core/CModelData.h"

namespace Terrix {

namespace {

template <class T>
void ChangeEntry(CModelData* entry, T& field, const T& value, void (CModelData::*changed)()) {
    // Setting an equal value emits nothing. Otherwise the field is stored first, so a slot reading
    // the property gets the new value.
    if (field == value) return;
    field = value;
    emit (entry->*changed)();
}

}  // namespace

void CModelData::setName(const QString& name) {
    ChangeEntry(this, m_name, name, &CModelData::nameChanged);
}

void CModelData::setIcon(const QString& icon) {
    ChangeEntry(this, m_icon, icon, &CModelData::iconChanged);
}

void CModelData::setFile(const QString& file) {
    ChangeEntry(this, m_file, file, &CModelData::fileChanged);
}

void CModelData::setUid(const QString& uid) {
    ChangeEntry(this, m_uid, uid, &CModelData::uidChanged);
}

void CModelData::setRefCount(double count) {
    ChangeEntry(this, m_refCount, count, &CModelData::refCountChanged);
}

}  // namespace Terrix
