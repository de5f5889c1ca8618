/*
 * Implements the card's setters so that a property's signal goes out only when its value changes.
 * They share Assign; the picture is the exception, because its file can change while its path
 * stays the same.
 */
#include "plugins/home/CGridViewData.h"

namespace HalvoEditor {

namespace {

const QString kDefaultCardImage = QStringLiteral("qrc:/images/card_ic_default.png");

// The member is stored before the signal goes out, so a handler that reads the property back gets
// the new value. An equal value sends nothing, which also stops two properties bound to each other
// from going round forever.
template <class T, class Signal>
void Assign(CGridViewData* card, T& member, const T& value, Signal changed) {
    if (member == value) return;
    member = value;
    emit(card->*changed)();
}

}  // namespace

void CGridViewData::setGuid(const QString& value) { Assign(this, m_guid, value, &CGridViewData::guidChanged); }
void CGridViewData::setName(const QString& value) { Assign(this, m_name, value, &CGridViewData::nameChanged); }
void CGridViewData::setProjType(const QString& value) {
    Assign(this, m_projType, value, &CGridViewData::projTypeChanged);
}
void CGridViewData::setTypeImag(const QString& value) {
    Assign(this, m_typeImag, value, &CGridViewData::typeImagChanged);
}
void CGridViewData::setTipText(const QString& value) {
    Assign(this, m_tipText, value, &CGridViewData::tipTextChanged);
}
void CGridViewData::setNeedUpgrade(bool value) {
    Assign(this, m_needUpgrade, value, &CGridViewData::needUpgradeChanged);
}
void CGridViewData::setIsUpgrade(bool value) { Assign(this, m_isUpgrade, value, &CGridViewData::isUpgradeChanged); }
void CGridViewData::setStateType(StateTypeEnum value) {
    Assign(this, m_stateType, value, &CGridViewData::stateTypeChanged);
}
void CGridViewData::setDealState(DealStateEnum value) {
    Assign(this, m_dealState, value, &CGridViewData::dealStateChanged);
}

void CGridViewData::setImag(const QString& value) {
    if (m_imag == value) {
        // The default must be stored, not just announced, since bindings read imag when the signal
        // arrives.
        m_imag = kDefaultCardImage;
        emit imagChanged();
    }
    m_imag = value;
    emit imagChanged();
}

}  // namespace HalvoEditor
