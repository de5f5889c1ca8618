#pragma once

#include <QString>

namespace Logger {

// Sends every message of qDebug, qInfo, qWarning, qCritical and qFatal into
// hourly HTML files in the folder dir beside the executable, keeping at most
// maxFiles files there (the oldest by name go first). keepOpen holds the
// current file open across messages. Call once, after the application object
// exists. A folder that cannot be written is reported once on standard error;
// the program goes on without its log.
void initLog(const QString& dir, int maxFiles, bool keepOpen);

// Names the writer of the lines that follow, "[source] " before each message,
// for programs that share one log folder (the editor tabs); empty: no name.
void setSource(const QString& source);

}  // namespace Logger
