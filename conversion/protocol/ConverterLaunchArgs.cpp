/*
 * Converts the converter's launch arguments to and from JSON and splits them into a public
 * argument and a text with the secrets. The receiving side joins the two again by calling
 * fromObject on the first and then takeSecrets on the second.
 */
#include "conversion/protocol/ConverterLaunchArgs.h"

#include <QJsonDocument>

#include "conversion/protocol/ConvertProtocol.h"

namespace ConvertProtocol {

namespace {

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

ConverterLaunchArgs ConverterLaunchArgs::fromObject(const QJsonObject& object) {
    ConverterLaunchArgs args;
    args.token = object.value(kToken).toString();
    args.serverAddr = object.value(kServerAddr).toString();
    args.sessionName = object.value(kSessionName).toString();
    args.cookies = object.value(kCookies).toString();
    return args;
}

QJsonObject ConverterLaunchArgs::toObject() const {
    return {{kToken, token}, {kServerAddr, serverAddr}, {kSessionName, sessionName}, {kCookies, cookies}};
}

QByteArray ConverterLaunchArgs::toArgument() const {
    return compact(toObject());
}

QByteArray ConverterLaunchArgs::toPublicArgument() const {
    // Clearing a copy leaves the caller's object whole, so secretsText can still be taken from it
    // afterwards.
    ConverterLaunchArgs open = *this;
    open.token.clear();
    open.cookies.clear();
    return open.toArgument();
}

QByteArray ConverterLaunchArgs::secretsText() const {
    return compact({{kToken, token}, {kCookies, cookies}});
}

void ConverterLaunchArgs::takeSecrets(const QJsonObject& secrets) {
    // A missing or non-text member leaves the present value alone, whereas an empty text does
    // replace it.
    if (secrets.value(kToken).isString()) token = secrets.value(kToken).toString();
    if (secrets.value(kCookies).isString()) cookies = secrets.value(kCookies).toString();
}

}  // namespace ConvertProtocol
