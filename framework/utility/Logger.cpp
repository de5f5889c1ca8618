/*
 * Routes Qt's log messages into the HTML files. initLog picks one of two writers, points it at the
 * folder and installs the matching handler; each message then gets the source prefix and the
 * current time and goes to that writer. The prefix and the failure flag are shared by all threads.
 */
#include "framework/utility/Logger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "framework/utility/HtmlLogWriter.h"

namespace Logger {

namespace {

// Built at first use, with an empty folder until initLog sets one.
HtmlLogWriter& perMessageWriter() {
    static HtmlLogWriter writer(QString(), false);
    return writer;
}

HtmlLogWriter& keptOpenWriter() {
    static HtmlLogWriter writer(QString(), true);
    return writer;
}

std::atomic<bool> failureReported{false};

std::mutex sourceMutex;
QString sourcePrefix;

QString withSource(const QString& message) {
    const std::lock_guard<std::mutex> lock(sourceMutex);
    return sourcePrefix.isEmpty() ? message : sourcePrefix + message;
}

// The log cannot report its own failure: standard error is the one place left.
void reportFailureOnce(const HtmlLogWriter& writer) {
    // The exchange lets exactly one thread through, even when several fail at once; both writers
    // share the flag.
    if (failureReported.exchange(true)) return;
    std::fprintf(stderr, "log: cannot write the log file %s\n", qUtf8Printable(writer.lastError()));
}

void write(HtmlLogWriter& writer, QtMsgType type, const QString& message) {
    if (!writer.write(type, withSource(message), QDateTime::currentDateTime())) reportFailureOnce(writer);
}

// Qt takes a plain function as handler, which cannot carry a writer along, hence one function for
// each.
void LogToFilePerMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    write(perMessageWriter(), type, message);
}

void LogToOpenFile(QtMsgType type, const QMessageLogContext&, const QString& message) {
    write(keptOpenWriter(), type, message);
}

void pruneOldest(const QString& folder, int maxFiles) {
    QDir dir(folder);
    // Names start with the date, so the first are the oldest: with 12 files and a limit of 10, the
    // first two go. Other files in the folder count too, hidden ones included.
    QStringList files = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    while (files.size() > maxFiles) dir.remove(files.takeFirst());
}

}  // namespace

void initLog(const QString& dir, int maxFiles, bool keepOpen) {
    const QString folder = QCoreApplication::applicationDirPath() + QLatin1Char('/') + dir;
    (keepOpen ? keptOpenWriter() : perMessageWriter()).setFolder(folder);
    // The folder is set first, so that no message reaches a writer without one.
    qInstallMessageHandler(keepOpen ? LogToOpenFile : LogToFilePerMessage);
    if (!QDir(folder).exists()) QDir().mkpath(QDir(folder).absolutePath());
    pruneOldest(folder, maxFiles);
}

void setSource(const QString& source) {
    const std::lock_guard<std::mutex> lock(sourceMutex);
    sourcePrefix = source.isEmpty() ? QString() : QLatin1Char('[') + source + QLatin1String("] ");
}

}  // namespace Logger
