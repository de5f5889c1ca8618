#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace ConvertProtocol {

// The one command-line argument of the converter: compact JSON of one object
// with four text members. A missing or non-text member reads as "".
//
// The token and the cookies are secrets, and a command line is readable by
// every local user; the client therefore sends them empty in the argument
// and writes them to the converter's standard input as a compact JSON object
// with the same two members (secretsText). The converter reads them from
// there when the argument's token is empty.
struct ConverterLaunchArgs
{
    QString token;
    QString serverAddr;
    QString sessionName;
    QString cookies;

    static ConverterLaunchArgs fromObject(const QJsonObject& object);
    QJsonObject toObject() const;
    QByteArray toArgument() const;

    // The argument without the secrets, and the secrets alone.
    QByteArray toPublicArgument() const;
    QByteArray secretsText() const;
    // Takes "token" and "cookies" of the object where they are texts.
    void takeSecrets(const QJsonObject& secrets);
};

}  // namespace ConvertProtocol
