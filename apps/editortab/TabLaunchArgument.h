#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace QORA {

// The tab's launch argument: the JSON object the home page passes as the only
// argument. False, with the reason, when the list is not the program and one
// argument, or the argument is no JSON object.
bool ParseTabLaunchArgument(const QStringList& arguments, QJsonObject& argument, QString& error);

// Copies the argument's session and window keys into properties of the
// application object, where the plug-ins read them: the texts (other values
// give ""), "x", "y", "w", "h" as whole numbers (else 0), "subProj" as a list
// of texts, "epId", "iotUrl", "iotToken" and "tabKey" only when given, and
// "ShowLatter" always "true".
void SetTabProperties(QCoreApplication& application, const QJsonObject& argument);

}  // namespace QORA
