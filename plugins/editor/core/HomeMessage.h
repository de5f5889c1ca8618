#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace Terrix {

// One message of the home page: the JSON object of a frame's payload; an
// empty object when the payload is no JSON object.
QJsonObject ParseHomeMessage(const QByteArray& payload);
// The operator a message names; empty when it names none.
QString OperatorOf(const QJsonObject& message);
// The payload of a message with one key, as the home page reads it.
QByteArray HomeMessage(const QString& key, const QJsonValue& value);

}  // namespace Terrix
