/*
 * Reads, writes and converts the registry's JSON. Encoding and decoding share one recursive walk
 * that takes the text conversion as a function pointer. The two file directions differ:
 * ReadJsonArray hands back entries still encoded, for the caller to decode, while WriteEntries
 * takes plain entries and encodes them itself.
 */
#include "plugins/home/ProjectRegistryFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace HalvoEditor {

namespace {

QString FromBase64(const QString& text) {
    return QString::fromUtf8(QByteArray::fromBase64(text.toUtf8()));
}

QString ToBase64(const QString& text) {
    return QString::fromLatin1(text.toUtf8().toBase64());
}

using TextCodec = QString (*)(const QString&);

// Encoding {"name": "ab"} gives {"bmFtZQ==": "YWI="}. A number, boolean or array has no string
// value, so toString makes it "" and its content is lost.
QJsonObject CodeObject(const QJsonObject& object, TextCodec code) {
    QJsonObject result;
    for (auto member = object.begin(); member != object.end(); ++member) {
        const QJsonValue value = member.value();
        if (value.isObject())
            result.insert(code(member.key()), CodeObject(value.toObject(), code));
        else
            result.insert(code(member.key()), code(value.toString()));
    }
    return result;
}

void CodeArray(const QJsonArray& in, QJsonArray& out, TextCodec code) {
    for (const QJsonValue& element : in) out.append(CodeObject(element.toObject(), code));
}

}  // namespace

QJsonObject DecodeJsonObject(const QJsonObject& object) { return CodeObject(object, FromBase64); }

QJsonObject EncodeJsonObject(const QJsonObject& object) { return CodeObject(object, ToBase64); }

void DecodeJsonArray(const QJsonArray& in, QJsonArray& out) { CodeArray(in, out, FromBase64); }

void EncodeJsonArray(const QJsonArray& in, QJsonArray& out) { CodeArray(in, out, ToBase64); }

QMap<QString, QString> JsonObjectToStrMap(const QJsonObject& object) {
    QMap<QString, QString> map;
    for (auto member = object.begin(); member != object.end(); ++member)
        map.insert(member.key(), member.value().toString());
    return map;
}

// On a parse error array keeps what it held before.
bool ParseJsonArray(const QByteArray& text, QJsonArray& array, QString& error) {
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        error = "parse json failed:" + parse.errorString();
        return false;
    }
    array = document.array();
    return true;
}

RegistryRead ReadJsonArray(const QString& path, QJsonArray& array, QString& error) {
    QFile file(path);
    // Reported apart from damage and without an error text, so a caller can tell a registry not
    // yet written from one it cannot read.
    if (!file.exists()) return RegistryRead::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        error = "open file " + path + "failed:" + file.errorString();
        return RegistryRead::Damaged;
    }
    return ParseJsonArray(file.readAll(), array, error) ? RegistryRead::Read : RegistryRead::Damaged;
}

QString KeepDamagedFile(const QString& path, QString& error) {
    // Takes the first free number: with ".damaged-1" present the file becomes ".damaged-2", so
    // earlier damaged copies are kept. A failed rename ends the search.
    for (int n = 1;; ++n) {
        const QString aside = path + ".damaged-" + QString::number(n);
        if (QFile::exists(aside)) continue;
        if (QFile::rename(path, aside)) return aside;
        error = "cannot move " + path + " aside";
        return {};
    }
}

bool WriteEntries(const QString& path, const QJsonArray& entries, QString& error) {
    QJsonArray encoded;
    EncodeJsonArray(entries, encoded);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = "open file " + path + "failed:" + file.errorString();
        return false;
    }
    // The result needs no check here: QSaveFile remembers a write error and commit then fails. The
    // old file is replaced only by a successful commit, so a failure leaves it as it was.
    file.write(QJsonDocument(encoded).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        error = "write file " + path + "failed:" + file.errorString();
        return false;
    }
    return true;
}

}  // namespace HalvoEditor
