/*
 * Implements the setters of the card data objects, which store a value and emit its signal through
 * one of two helpers. Change stays silent when the value is equal, Announce emits regardless, so
 * the helper a setter uses decides whether bound pages refresh on a repeated value. The two resets
 * go through the setters and thus notify for each field that was not empty yet. setJsonData alone
 * alters a field without any signal.
 */
#include "plugins/editor/core/CardData.h"

#include <QJsonObject>

namespace Terrix {

namespace {

// Stores a different value and announces it.
template <class Owner, class T>
void Change(Owner* owner, T& field, const T& value, void (Owner::*changed)()) {
    // This test also ends a loop in which a slot writes the same value back. It compares exactly:
    // doubles get no tolerance, a NaN differs from itself and is announced each time, and a null
    // QString equals an empty one.
    if (field == value) return;
    // Stored before the signal, because directly connected slots call the getter during the emit.
    field = value;
    emit(owner->*changed)();
}

// Stores and announces on every call.
template <class Owner, class T>
void Announce(Owner* owner, T& field, const T& value, void (Owner::*changed)()) {
    // There is no comparison to stop a recursion, so a slot on one of these signals must not call
    // the same setter again.
    field = value;
    emit(owner->*changed)();
}

}  // namespace

void CProjectCardData::setGuid(const QString& value) {
    Change(this, m_guid, value, &CProjectCardData::guidChanged);
}

void CProjectCardData::setName(const QString& value) {
    Change(this, m_name, value, &CProjectCardData::nameChanged);
}

void CProjectCardData::setType(const QString& value) {
    Change(this, m_type, value, &CProjectCardData::typeChanged);
}

void CProjectCardData::setRegionName(const QString& value) {
    Change(this, m_regionName, value, &CProjectCardData::regionNameChanged);
}

void CProjectCardData::setLongitude(const QString& value) {
    Change(this, m_longitude, value, &CProjectCardData::longitudeChanged);
}

void CProjectCardData::setLatitude(const QString& value) {
    Change(this, m_latitude, value, &CProjectCardData::latitudeChanged);
}

void CProjectCardData::setBindPos(bool value) {
    // Compares first, unlike the bind flags of the other two classes: setting true twice on a new
    // object emits once.
    Change(this, m_bindPos, value, &CProjectCardData::bindPosChanged);
}

void CCompCardData::setGuid(const QString& value) {
    Change(this, m_guid, value, &CCompCardData::guidChanged);
}

void CCompCardData::setName(const QString& value) {
    Change(this, m_name, value, &CCompCardData::nameChanged);
}

void CCompCardData::setCanBindSubProj(bool value) {
    Change(this, m_canBindSubProj, value, &CCompCardData::canBindSubProjChanged);
}

void CCompCardData::setCanChangeTransf(bool value) {
    Change(this, m_canChangeTransf, value, &CCompCardData::canChangeTransfChanged);
}

void CCompCardData::setPosX(double value) {
    Change(this, m_posX, value, &CCompCardData::posXChanged);
}

void CCompCardData::setPosY(double value) {
    Change(this, m_posY, value, &CCompCardData::posYChanged);
}

void CCompCardData::setPosZ(double value) {
    Change(this, m_posZ, value, &CCompCardData::posZChanged);
}

void CCompCardData::setLongitude(double value) {
    Change(this, m_longitude, value, &CCompCardData::longitudeChanged);
}

void CCompCardData::setLatitude(double value) {
    Change(this, m_latitude, value, &CCompCardData::latitudeChanged);
}

void CCompCardData::setBindPos(bool value) {
    // Setting true over true still reaches the pages here.
    Announce(this, m_bindPos, value, &CCompCardData::bindPosChanged);
}

void CCompCardData::setDeviceID(const QString& value) {
    Change(this, m_deviceID, value, &CCompCardData::deviceIDChanged);
}

void CCompCardData::setRotationX(double value) {
    // Rotations emit on each call while positions compare first, so writing 0 over 0 notifies for
    // a rotation but not for a position.
    Announce(this, m_rotationX, value, &CCompCardData::rotationXChanged);
}

void CCompCardData::setRotationY(double value) {
    Announce(this, m_rotationY, value, &CCompCardData::rotationYChanged);
}

void CCompCardData::setRotationZ(double value) {
    Announce(this, m_rotationZ, value, &CCompCardData::rotationZChanged);
}

void CBimProjRefCompData::setCompGuid(const QString& value) {
    Change(this, m_compGuid, value, &CBimProjRefCompData::compGuidChanged);
}

void CBimProjRefCompData::setProjGuid(const QString& value) {
    Change(this, m_projGuid, value, &CBimProjRefCompData::projGuidChanged);
}

void CBimProjRefCompData::setProjName(const QString& value) {
    Change(this, m_projName, value, &CBimProjRefCompData::projNameChanged);
}

void CBimProjRefCompData::setProjType(const QString& value) {
    Change(this, m_projType, value, &CBimProjRefCompData::projTypeChanged);
}

void CBimProjRefCompData::setPosX(double value) {
    Change(this, m_posX, value, &CBimProjRefCompData::posXChanged);
}

void CBimProjRefCompData::setPosY(double value) {
    Change(this, m_posY, value, &CBimProjRefCompData::posYChanged);
}

void CBimProjRefCompData::setPosZ(double value) {
    Change(this, m_posZ, value, &CBimProjRefCompData::posZChanged);
}

void CBimProjRefCompData::setBindPos(bool value) {
    Announce(this, m_bindPos, value, &CBimProjRefCompData::bindPosChanged);
}

void CBimProjRefCompData::setRotationX(double value) {
    Announce(this, m_rotationX, value, &CBimProjRefCompData::rotationXChanged);
}

void CBimProjRefCompData::setRotationY(double value) {
    Announce(this, m_rotationY, value, &CBimProjRefCompData::rotationYChanged);
}

void CBimProjRefCompData::setRotationZ(double value) {
    Announce(this, m_rotationZ, value, &CBimProjRefCompData::rotationZChanged);
}

void CBimProjRefCompData::setHasDWGProj(bool value) {
    Announce(this, m_hasDwgProj, value, &CBimProjRefCompData::hasDWGProjChanged);
}

void CBimProjRefCompData::setIsDecalModel(bool value) {
    Announce(this, m_isDecalModel, value, &CBimProjRefCompData::isDecalModelChanged);
}

void CGisCardData::setGuid(const QString& value) {
    Change(this, m_guid, value, &CGisCardData::guidChanged);
}

void CGisCardData::setName(const QString& value) {
    Change(this, m_name, value, &CGisCardData::nameChanged);
}

void CGisCardData::setCompType(const QString& value) {
    Change(this, m_compType, value, &CGisCardData::compTypeChanged);
}

void CGisCardData::setSerUrl(const QString& value) {
    Change(this, m_serUrl, value, &CGisCardData::serUrlChanged);
}

void CGisCardData::setSpaceSize(const QString& value) {
    Change(this, m_spaceSize, value, &CGisCardData::spaceSizeChanged);
}

void CCompTempData::setSysName(const QString& value) {
    Change(this, m_sysName, value, &CCompTempData::sysNameChanged);
}

void CCompTempData::setTypeName(const QString& value) {
    Change(this, m_typeName, value, &CCompTempData::typeNameChanged);
}

void CCompTempData::setCacheParam(const QJsonArray& value) {
    // QJsonArray compares by content, so an equal array built anew is not announced.
    Change(this, m_cacheParam, value, &CCompTempData::cacheParamChanged);
}

void CProjectCardData::clear() {
    // Type, region name and bind flag keep their values; a caller reusing the object for another
    // project has to set them itself.
    setGuid(QString());
    setName(QString());
    setLongitude(QString());
    setLatitude(QString());
}

void CCompTempData::empty() {
    // Each setter emits on its own, so a slot on sysNameChanged still sees the old cacheParam; all
    // three are empty only after the last call.
    setSysName(QString());
    setTypeName(QString());
    setCacheParam(QJsonArray());
}

void CCompTempData::setJsonData(int index, QString strValue) {
    if (index < 0 || index >= m_cacheParam.size()) return;
    // toObject gives a copy, so the edited entry has to be put back with replace. An element that
    // is not an object comes out as an empty one and ends up holding just "value".
    QJsonObject entry = m_cacheParam.at(index).toObject();
    entry.insert(QStringLiteral("value"), strValue);
    // cacheParam now holds the edit, so a later setCacheParam with the same edited array compares
    // equal and stays silent.
    m_cacheParam.replace(index, entry);
}

}  // namespace Terrix
