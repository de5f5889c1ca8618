/*
 * Serves component calls from the web pages and QML by GUID. A call looks its component or the
 * manager up afresh, so no component pointer is kept between calls, and an unknown GUID ends in
 * empty text or no change. Plain fields go through textOf and setTextOf, while device data lives
 * inside one JSON parameter that is read, changed and written back whole. The selection path is
 * separate: it keeps the current GUID in the object and emits a signal when that GUID changes.
 * Only changes of a value or of the code ask for the card to be shown again.
 */
#include "plugins/editor/core/web/ComponentObject.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IComp;

// The parameter whose value is the compact JSON object of the SDK's properties.
const QString kSdkProperties = QStringLiteral("SDK_Propertys");
// bindingDevice writes this key next to the device object; getDeviceLogoID does not read it but
// answers from the component's code.
const QString kSdkLogoId = QStringLiteral("SDK_LogoID");
const QString kSdkDeviceObject = QStringLiteral("SDK_DeviceObject");

// Null when no component manager is registered as well as when it has no such component, so
// callers need a single check.
IComp* compOf(const QString& compGuid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    return comps ? comps->GetComp(compGuid) : nullptr;
}

// Text that is no JSON object reads as an empty object.
QJsonObject sdkPropertiesOf(IComp* comp) {
    // Unparsable text gives a null document, and object() of that or of an array is empty, so no
    // error reaches the caller. The component itself must not be null.
    return QJsonDocument::fromJson(comp->GetParam(kSdkProperties).toUtf8()).object();
}

// Takes the lookup's result directly: a null component is answered here, which keeps the one-line
// getters free of checks.
QString textOf(IComp* comp, QString (IComp::*getter)()) { return comp ? (comp->*getter)() : QString(); }

// The final true asks the component to notify its observers. The card is not refreshed on this
// path.
void setTextOf(const QString& compGuid, const QString& value, void (IComp::*setter)(const QString&, bool)) {
    if (IComp* comp = compOf(compGuid)) (comp->*setter)(value, true);
}

// getAllComp passes an empty type to get components of every type; a given type, such as "Wall",
// narrows the list.
QStringList compGuidsUnder(const QString& guid, const QString& type) {
    QStringList guids;
    if (QORA::UNIGINE::ICompMgr* comps = FindCompMgr()) comps->GetDescendantCompGuids(guid, guids, type);
    return guids;
}

}  // namespace

void ComponentObject::onSelectionChanged(const std::set<std::wstring>& selection) {
    const QString candidate = selection.size() == 1 ? QString::fromStdWString(*selection.begin()) : QString();
    // The selector reports through both OnSelecting and OnSelectionChanged, so the same selection
    // can arrive twice; only the first emits. Going from {a} to {a, b} emits empty text, and then
    // to {} emits nothing.
    if (candidate == m_currentComp) return;
    // Stored before the signal, so that a receiver reading currentComp sees the new value.
    m_currentComp = candidate;
    emit currentCompChanged(m_currentComp);
}

void ComponentObject::refreshCard(const QString& compGuid) {
    // Calling an empty std::function throws, and the refresher is optional.
    if (m_refreshCard) m_refreshCard(compGuid);
}

QStringList ComponentObject::getAllComp(const QString& projGuid) { return compGuidsUnder(projGuid, QString()); }

QStringList ComponentObject::getAllCompByType(const QString& projGuid, const QString& type) {
    return compGuidsUnder(projGuid, type);
}

QStringList ComponentObject::getAllBimComp(const QString& projGuid) {
    QStringList guids;
    // Unlike getAllComp this asks for child components, and the GUID may name a project or one of
    // its BIM projects.
    if (QORA::UNIGINE::ICompMgr* comps = FindCompMgr()) comps->GetChildCompGuids(projGuid, guids);
    return guids;
}

QString ComponentObject::getProjGuid(const QString& compGuid) {
    return textOf(compOf(compGuid), &IComp::GetProjectGuid);
}

QString ComponentObject::getType(const QString& compGuid) { return textOf(compOf(compGuid), &IComp::GetType); }

void ComponentObject::setType(const QString& compGuid, const QString& type) {
    setTextOf(compGuid, type, &IComp::SetType);
}

QString ComponentObject::getName(const QString& compGuid) { return textOf(compOf(compGuid), &IComp::GetName); }

void ComponentObject::setName(const QString& compGuid, const QString& name) {
    setTextOf(compGuid, name, &IComp::SetName);
}

QString ComponentObject::getDaLei(const QString& compGuid) { return textOf(compOf(compGuid), &IComp::GetMainType); }

QString ComponentObject::getXiaoLei(const QString& compGuid) { return textOf(compOf(compGuid), &IComp::GetSubType); }

QString ComponentObject::getFloor(const QString& compGuid) { return textOf(compOf(compGuid), &IComp::GetFloor); }

void ComponentObject::setFloor(const QString& compGuid, const QString& floor) {
    setTextOf(compGuid, floor, &IComp::SetFloor);
}

QString ComponentObject::getSpecialty(const QString& compGuid) {
    return textOf(compOf(compGuid), &IComp::GetSpecialty);
}

void ComponentObject::setSpecialty(const QString& compGuid, const QString& specialty) {
    setTextOf(compGuid, specialty, &IComp::SetSpecialty);
}

QString ComponentObject::getSubCimProjGuid(const QString& compGuid) {
    return textOf(compOf(compGuid), &IComp::GetSubProjGuid);
}

void ComponentObject::setSubCimProjGuid(const QString& compGuid, const QString& projGuid) {
    // Logged before the lookup, so a call for an unknown component leaves a line too.
    qWarning() << "Terrix::ComponentObject::setSubCimProjGuid" << compGuid << projGuid;
    setTextOf(compGuid, projGuid, &IComp::SetSubProjGuid);
}

QString ComponentObject::getLocationGuid(const QString& compGuid) {
    return textOf(compOf(compGuid), &IComp::GetLocationGuid);
}

void ComponentObject::setLocationGuid(const QString& compGuid, const QString& location) {
    qWarning() << "Terrix::ComponentObject::setLocationGuid" << compGuid << location;
    setTextOf(compGuid, location, &IComp::SetLocationGuid);
}

QString ComponentObject::getValue(const QString& compGuid, const QString& key) {
    IComp* comp = compOf(compGuid);
    return comp ? comp->GetParam(key) : QString();
}

void ComponentObject::setValue(const QString& compGuid, const QString& key, const QString& value) {
    // A page may set any text, secrets too: the key is logged, never the value.
    qInfo() << "Terrix::ComponentObject::setValue" << compGuid << key;
    IComp* comp = compOf(compGuid);
    if (!comp) return;
    comp->SetParam(key, value, true);
    // Comes after SetParam, so the card is shown with the new value; a missing component has
    // already returned without a refresh.
    refreshCard(compGuid);
}

// Reads the whole JSON object, replaces two keys and writes it back, so foreign keys survive:
// {"owner":"facility"} keeps its owner. The device data is stored as a JSON string even when it is
// JSON text itself.
void ComponentObject::bindingDevice(const QString& compGuid, const QString& strLogoID, const QString& deviceData) {
    IComp* comp = compOf(compGuid);
    if (!comp) return;
    QJsonObject properties = sdkPropertiesOf(comp);
    properties.insert(kSdkLogoId, strLogoID);
    properties.insert(kSdkDeviceObject, deviceData);
    comp->SetParam(kSdkProperties, QString::fromUtf8(QJsonDocument(properties).toJson(QJsonDocument::Compact)), true);
}

QString ComponentObject::getDeviceData(const QString& compGuid) {
    IComp* comp = compOf(compGuid);
    // A missing key or a value that is no string reads as empty text.
    return comp ? sdkPropertiesOf(comp).value(kSdkDeviceObject).toString() : QString();
}

QString ComponentObject::getCode(const QString& compGuid) { return textOf(compOf(compGuid), &IComp::GetCode); }

void ComponentObject::setCode(const QString& compGuid, const QString& code) {
    IComp* comp = compOf(compGuid);
    if (!comp) return;
    comp->SetCode(code);
    refreshCard(compGuid);
}

// The device id the card shows is the component's code.
QString ComponentObject::getDeviceLogoID(const QString& compGuid) { return getCode(compGuid); }

// Empties the code only; the device object written by bindingDevice stays readable. The refresh
// lies outside the check, so it also runs for a missing component.
void ComponentObject::clearDeviceData(const QString& compGuid) {
    if (IComp* comp = compOf(compGuid)) comp->SetCode(QString());
    refreshCard(compGuid);
}

}  // namespace Terrix
