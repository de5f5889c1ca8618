/*
 * Finds out before the real work whether the tab can start, and puts the obstacle into words.
 */
#include "apps/editortab/TabStartChecks.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

#include <X11/Xlib.h>

#include <cstdlib>

namespace QORA {

bool DisplayReachable(QString& reason) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // With "offscreen" the check ends here; unset or "xcb" goes on to the X server.
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        reason = QStringLiteral("no display: DISPLAY is not set");
        return false;
    }
    // Only a trial connection, closed again below; the toolkit opens its own later.
    Display* connection = XOpenDisplay(display);
    if (!connection) {
        reason = QStringLiteral("no display: cannot connect to %1").arg(QString::fromLocal8Bit(display));
        return false;
    }
    XCloseDisplay(connection);
    return true;
}

QString TabConfigProblem(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("%1 is no JSON: %2 at offset %3").arg(path, error.errorString()).arg(error.offset);
    // Valid JSON may still be an array, such as ["plugDll"], which has no keys to look up.
    if (!document.isObject()) return QStringLiteral("%1 holds no JSON object").arg(path);
    return {};
}

}  // namespace QORA
