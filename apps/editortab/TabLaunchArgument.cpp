/*
 * Turns the program's argument list into a JSON object, then that object into properties of the
 * application object. Parsing comes first and fills its output only on success; the copying that
 * follows is driven by the key tables below, so a key in none of them, and not "subProj", is
 * dropped.
 */
#include "apps/editortab/TabLaunchArgument.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace QORA {

namespace {

const char* const textKeys[] = {"tabName", "ipcServer", "token",    "serverAddr", "vxmServerAddr",
                                "sdkAddr", "loginName", "user",     "projMode",   "cookies"};
const char* const numberKeys[] = {"x", "y", "w", "h"};
const char* const optionalKeys[] = {"epId", "iotUrl", "iotToken", "tabKey"};

// An array of texts as a list; anything else, also an array holding another value, gives an empty list.
QStringList textList(const QJsonValue& value) {
    QStringList list;
    // toArray() gives an empty array for a missing key or another kind of value, so the loop does
    // not run.
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isString()) return {};
        list << entry.toString();
    }
    return list;
}

}  // namespace

bool ParseTabLaunchArgument(const QStringList& arguments, QJsonObject& argument, QString& error) {
    if (arguments.size() != 2) {
        error = QStringLiteral("args count not equal 2");
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(arguments[1].toUtf8(), &parseError);
    if (document.isNull()) {
        error = QStringLiteral("args json parse error ") + parseError.errorString();
        return false;
    }
    if (!document.isObject()) {
        error = QStringLiteral("args json is not an object");
        return false;
    }
    argument = document.object();
    return true;
}

void SetTabProperties(QCoreApplication& application, const QJsonObject& argument) {
    for (const char* key : textKeys) application.setProperty(key, argument.value(key).toString());
    // toInt() does not round or read texts: 10.5 and "30" both give 0.
    for (const char* key : numberKeys) application.setProperty(key, argument.value(key).toInt());
    application.setProperty("subProj", textList(argument.value("subProj")));
    application.setProperty("ShowLatter", QStringLiteral("true"));
    // An unset property reads as an invalid QVariant, which a reader can tell from an empty text.
    for (const char* key : optionalKeys)
        if (argument.contains(key)) application.setProperty(key, argument.value(key).toString());
}

}  // namespace QORA
