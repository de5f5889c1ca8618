#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include "framework/kernel/SReflectKey.h"

namespace QORA {

// The names Reflect.xml pins: each "ClassNode" with a non-empty "id" pins that
// class to its "Major"/"Minor" version, each "InstanceNode" inside it names the
// same class and version once more. The first entry for a name wins. False,
// with the reason, for a document that is not well-formed XML, whose
// elements nest deeper than 256 levels, or that declares an entity that could
// expand into elements.
bool ParseReflectXml(const QByteArray& xml, QMap<QString, SReflectKey>& instances, QString& error);

}  // namespace QORA
