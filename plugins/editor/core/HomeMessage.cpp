/*
 * Turns message payloads into JSON objects and back; a missing operator, or one that is not a
 * string, reads as empty text.
 */
#include "plugins/editor/core/HomeMessage.h"

#include <QJsonDocument>

#include "conversion/protocol/ConverterFrame.h"

namespace Terrix {

QJsonObject ParseHomeMessage(const QByteArray& payload) {
    return QJsonDocument::fromJson(payload).object();
}

QString OperatorOf(const QJsonObject& message) {
    return message.value(QLatin1String("operator")).toString();
}

QByteArray HomeMessage(const QString& key, const QJsonValue& value) {
    return ConvertProtocol::encodePayload(QJsonObject{{key, value}});
}

}  // namespace Terrix
