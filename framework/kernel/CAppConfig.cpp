/*
 * Reads the JSON configuration in one go and answers the getters from memory. Load fails only if
 * the file cannot be opened, and then the earlier values stay.
 */
#include "framework/kernel/CAppConfig.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace QORA {

namespace {

// A missing key or a value that is no array gives an empty list; an element that is no string
// becomes an empty string.
QStringList stringsOf(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& element : value.toArray()) list.append(element.toString());
    return list;
}

}  // namespace

bool CAppConfig::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "appConfig: cannot open" << path << file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qDebug() << "appConfig:" << path << "is no JSON:" << error.errorString() << "at" << error.offset;
    else if (!document.isObject())
        qDebug() << "appConfig:" << path << "holds no JSON object";
    // Bad JSON is only logged. The document is then empty, so the earlier values are replaced by
    // empty ones and Load still returns true.
    m_document = document.object();
    m_version = m_document.value(QStringLiteral("version")).toString();
    m_plugDlls = stringsOf(m_document.value(QStringLiteral("plugDll")));
    m_quickRes = stringsOf(m_document.value(QStringLiteral("quickRes")));
    return true;
}

// An unknown key gives an invalid QVariant.
QVariant CAppConfig::Value(const QString& key) {
    const auto found = m_document.constFind(key);
    if (found == m_document.constEnd()) return {};
    return found->toVariant();
}

}  // namespace QORA
