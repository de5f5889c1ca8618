#pragma once

// Whole-file reading and writing of the home plug-in's managers, confined to
// the application data folder.
#include <QByteArray>
#include <QString>

namespace HalvoEditor {

// The absolute application directory, forward slashes, no final one.
QString GetAppDir();
// The absolute application directory + "/data", not created.
QString GetAppDataDir();
// The UTF-8 text up to the first zero byte; false, text unchanged, when the
// path lies outside the data folder or the file cannot be opened.
bool ReadAllText(const QString& path, QString& text);
// Replaces the file's content; false when the path lies outside the data
// folder or the file cannot be opened.
bool WriteAllBytes(const QString& path, const QByteArray& bytes);

// Replaces the content of a file whose path the program made itself; false
// when it cannot be opened.
bool WriteFileBytes(const QString& path, const QByteArray& bytes);

}  // namespace HalvoEditor
