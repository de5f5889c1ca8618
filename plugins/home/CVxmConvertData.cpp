/*
 * Holds the setters of one dialog row. All go through one helper, which stores a value and emits
 * that property's signal only when the value differs, so views bound to the row update just on
 * real changes.
 */
#include "plugins/home/CVxmConvertData.h"

namespace HalvoEditor {

namespace {

// The member is written before the signal, so a slot that reads the getter sees the new value.
// Doubles compare exactly: from 0.0, setting 0.5 twice emits once.
template <class T>
void SetAndNotify(CVxmConvertData* item, T& member, const T& value, void (CVxmConvertData::*changed)()) {
    if (member == value) return;
    member = value;
    emit(item->*changed)();
}

}  // namespace

void CVxmConvertData::setGuid(const QString& value) {
    SetAndNotify(this, m_guid, value, &CVxmConvertData::guidChanged);
}
void CVxmConvertData::setName(const QString& value) {
    SetAndNotify(this, m_name, value, &CVxmConvertData::nameChanged);
}
void CVxmConvertData::setState(int value) {
    SetAndNotify(this, m_state, value, &CVxmConvertData::stateChanged);
}
void CVxmConvertData::setImage(const QString& value) {
    SetAndNotify(this, m_image, value, &CVxmConvertData::imageChanged);
}
void CVxmConvertData::setPointText(const QString& value) {
    SetAndNotify(this, m_pointText, value, &CVxmConvertData::pointTextChanged);
}
void CVxmConvertData::setSort(int value) {
    SetAndNotify(this, m_sort, value, &CVxmConvertData::sortChanged);
}
void CVxmConvertData::setProcess(double value) {
    SetAndNotify(this, m_process, value, &CVxmConvertData::processChanged);
}
void CVxmConvertData::setReason(const QString& value) {
    SetAndNotify(this, m_reason, value, &CVxmConvertData::reasonChanged);
}

}  // namespace HalvoEditor
