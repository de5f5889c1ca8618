#include "apps/editortab/TabPlugins.h"

#include <QCoreApplication>
#include <QDebug>
#include <QResource>

#include "framework/kernel/IAppConfig.h"
#include "framework/kernel/IFuncPlugMgr.h"

namespace QORA {

void RegisterQuickResources(IAppConfig& config) {
    for (const QString& entry : config.GetQuickRes()) {
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + entry;
        if (!QResource::registerResource(path)) qDebug().noquote() << "register quick resource failed " + path;
    }
}

bool LoadTabPlugins(IAppConfig& config, IFuncPlugMgr& plugins) {
    QCoreApplication* application = QCoreApplication::instance();
    application->setProperty("FullScreen", config.Value(QStringLiteral("FullScreen")).toBool());
    application->setProperty("Margins", config.Value(QStringLiteral("Margins")).toInt());
    for (const QString& library : config.GetPlugDlls()) {
        qDebug().noquote() << "load plugin " + library;
        if (plugins.LoadPlug(library).isEmpty()) return false;
    }
    return true;
}

}  // namespace QORA
