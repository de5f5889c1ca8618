/*
 * Reads session values from the application's dynamic properties; initLoginData keeps a snapshot
 * of two of them, while the slots hold nothing.
 */
#include "plugins/editor/core/web/EditorObject.h"

#include <QCoreApplication>
#include <QVariant>

namespace Terrix {

namespace {

QString appProperty(const char* name) {
    // An unset property is an invalid QVariant, which reads as empty text.
    return qApp ? qApp->property(name).toString() : QString();
}

}  // namespace

void EditorObject::initLoginData() {
    m_loginName = appProperty("loginName");
    // Without the property an id taken earlier stays.
    if (qApp && qApp->property("epId").isValid()) m_epId = appProperty("epId");
}

QString EditorObject::serverAddr() { return appProperty("serverAddr"); }
QString EditorObject::sdkAddr() { return appProperty("sdkAddr"); }
QString EditorObject::iotUrl() { return appProperty("iotUrl"); }
QString EditorObject::cookie() { return appProperty("cookies"); }
QString EditorObject::iotToken() { return appProperty("iotToken"); }

}  // namespace Terrix
