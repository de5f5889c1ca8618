/*
 * Decides which session names can stand as one path segment and builds the path of the converter's
 * socket from such a name.
 */
#include "conversion/protocol/ConvertProtocol.h"

#include <filesystem>
#include <string>

#include "platform/os/RuntimePaths.h"

namespace ConvertProtocol {

bool isValidSessionName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString converterServerName(const QString& sessionName, QString& reason) {
    std::filesystem::path folder;
    std::string why;
    if (!zkos::findRuntimeDir(folder, why)) {
        reason = QStringLiteral("no private runtime folder for the converter's socket: ") + QString::fromStdString(why);
        return QString();
    }
    // Expects a name that passes isValidSessionName: joining an absolute path would replace the
    // folder instead of extending it.
    return QString::fromStdString((folder / sessionName.toStdString()).string());
}

}  // namespace ConvertProtocol
