#include "conversion/protocol/ConvertProtocol.h"

namespace ConvertProtocol {

bool isValidSessionName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString converterServerName(const QString& sessionName, qint64 processId) {
    return sessionName + QLatin1Char('.') + QString::number(processId);
}

}  // namespace ConvertProtocol
