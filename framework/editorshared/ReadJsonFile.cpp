/*
 * Loads files into memory and, on top of that, parses them as JSON. Both functions report failure
 * by a warning and a false result, and set their output only after their checks have passed.
 */
#include "framework/editorshared/ReadJsonFile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>

namespace EditorShared {

bool ReadWholeFile(const QString& path, QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote().nospace() << "open file " << path << " failed:" << file.errorString();
        return false;
    }
    content = file.readAll();
    return true;
}

bool ReadJsonFile(const QString& path, QJsonObject& object) {
    QByteArray content;
    if (!ReadWholeFile(path, content)) return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parseError);
    // A null document means the parse failed, as it does for an empty file; "{}" and "[]" pass.
    if (document.isNull()) {
        qWarning().noquote() << "parse json failed:" + parseError.errorString();
        return false;
    }
    object = document.object();
    return true;
}

}  // namespace EditorShared
