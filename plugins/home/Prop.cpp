#include "plugins/home/Prop.h"

#include <QQmlContext>
#include <QQmlEngine>

#include "plugins/home/CFrameWindow.h"
#include "plugins/home/CHomeApp.h"

namespace HalvoEditor {

namespace {

// The info card's project information object, as it publishes it to the home page.
QObject* ProjectInformation() {
    CFrameWindow* window = CHomeApp::GetInstance().GetFrameWindow();
    return window ? window->rootContext()->contextProperty("proInfoModel").value<QObject*>() : nullptr;
}

}  // namespace

QString Prop::getProp() {
    QObject* info = ProjectInformation();
    return info ? info->property("templateContent").toString() : QString();
}

void Prop::setProp(QString prop) {
    QObject* info = ProjectInformation();
    if (info && info->property("templateContent").toString() != prop) info->setProperty("templateContent", prop);
}

}  // namespace HalvoEditor
