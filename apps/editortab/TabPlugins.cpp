/*
 * Applies the configuration to the running application: resources first, then properties, then
 * plug-ins, so that each plug-in finds the earlier ones in place when it starts. Both functions
 * need the application object to exist.
 */
#include "apps/editortab/TabPlugins.h"

#include <QCoreApplication>
#include <QDebug>
#include <QResource>

#include "apps/editortab/LastWarning.h"
#include "framework/kernel/IAppConfig.h"
#include "framework/kernel/IFuncPlugMgr.h"

namespace QORA {

void RegisterQuickResources(IAppConfig& config) {
    for (const QString& entry : config.GetQuickRes()) {
        const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + entry;
        if (!QResource::registerResource(path)) qDebug().noquote() << "register quick resource failed " + path;
    }
}

bool LoadTabPlugins(IAppConfig& config, IFuncPlugMgr& plugins, QString& failure) {
    QCoreApplication* application = QCoreApplication::instance();
    application->setProperty("FullScreen", config.Value(QStringLiteral("FullScreen")).toBool());
    application->setProperty("Margins", config.Value(QStringLiteral("Margins")).toInt());
    for (const QString& library : config.GetPlugDlls()) {
        qDebug().noquote() << "load plugin " + library;
        // A new listener for each library, so a warning from an earlier plug-in is not given as
        // the reason for this one.
        const LastWarning warning;
        // An empty result from LoadPlug means the library was refused.
        if (!plugins.LoadPlug(library).isEmpty()) continue;
        failure = plugins.LastError();
        if (!warning.text().isEmpty()) failure += QStringLiteral(": ") + warning.text();
        return false;
    }
    return true;
}

}  // namespace QORA
