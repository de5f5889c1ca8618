// Finds, downloads and installs the latest version of a product for the
// program folder given, as the login pages drive the updater; the cover
// script then finishes the install after this process has quit.
#include <QCoreApplication>

#include "plugins/sdk/updater/CUpdater.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 5) return 2;
    CUpdater::SetRestartDelay(0);
    CUpdater updater(nullptr, arguments[1]);
    QObject::connect(&updater, &CUpdater::needUpdate, [&](bool need) {
        if (!need) QCoreApplication::exit(3);
    });
    QObject::connect(&updater, &CUpdater::downloadFinished, &updater, &CUpdater::upgrade);
    QObject::connect(&updater, &CUpdater::readyUpdateError,
                     [](const QString&) { QCoreApplication::exit(4); });
    QObject::connect(
        &updater, &CUpdater::needUpdate, &updater,
        [&](bool need) {
            if (need) updater.download();
        },
        Qt::QueuedConnection);
    updater.checkVersion(arguments[2], arguments[3], arguments[4]);
    return app.exec();
}
