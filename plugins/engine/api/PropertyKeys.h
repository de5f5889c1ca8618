#pragma once

#include <QString>

// Keys of the component property catalogue; entries may carry the last five.
namespace QORA {
namespace UNIGINE {
namespace PropertyKeys {

const QString sysName = QStringLiteral("sysName");
const QString name = QStringLiteral("name");
const QString subType = QStringLiteral("subType");
const QString paramter = QStringLiteral("paramter");
const QString alignType = QStringLiteral("alignType");
const QString group = QStringLiteral("group");
const QString image = QStringLiteral("image");
const QString unit = QStringLiteral("unit");
const QString value = QStringLiteral("value");

}  // namespace PropertyKeys
}  // namespace UNIGINE
}  // namespace QORA
