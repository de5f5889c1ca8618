#pragma once

// The file of the local project registry: a JSON array of objects whose member
// names and string values are stored as Base64 of their UTF-8 bytes, nested
// objects member by member; any other value is stored and read as "".
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

namespace HalvoEditor {

QJsonObject DecodeJsonObject(const QJsonObject& object);
QJsonObject EncodeJsonObject(const QJsonObject& object);
// Appends one decoded (encoded) object per element; a non-object is an empty object.
void DecodeJsonArray(const QJsonArray& in, QJsonArray& out);
void EncodeJsonArray(const QJsonArray& in, QJsonArray& out);
// Member name to string value; a value that is not a string gives "".
QMap<QString, QString> JsonObjectToStrMap(const QJsonObject& object);

// What reading the registry file found.
enum class RegistryRead { Read, Missing, Damaged };

// The top-level array of the file's text; false with error when it is not JSON.
bool ParseJsonArray(const QByteArray& text, QJsonArray& array, QString& error);
// Reads the file's top-level array (empty when the top level is an object).
// A file that is not readable or not JSON is Damaged, with the reason in error.
RegistryRead ReadJsonArray(const QString& path, QJsonArray& array, QString& error);
// Renames a damaged file to a free "<path>.damaged-N"; the new name, or empty
// with error when the rename failed.
QString KeepDamagedFile(const QString& path, QString& error);
// Writes the encoded entries as indented JSON; false with error.
bool WriteEntries(const QString& path, const QJsonArray& entries, QString& error);

}  // namespace HalvoEditor
