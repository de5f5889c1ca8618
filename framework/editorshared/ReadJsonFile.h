#pragma once

#include <QJsonObject>
#include <QString>

namespace EditorShared {

// Reads a JSON file into its top-level object (empty when the top level is an
// array). False, with a warning naming the path and the reason, when the file
// cannot be opened or is no JSON document; the object is then left as it was.
bool ReadJsonFile(const QString& path, QJsonObject& object);

// Reads a whole file; false, with the same warning, when it cannot be opened.
bool ReadWholeFile(const QString& path, QByteArray& content);

}  // namespace EditorShared
