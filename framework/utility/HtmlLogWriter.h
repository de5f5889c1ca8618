#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <mutex>

namespace Logger {

// Writes log messages into hourly HTML files of one folder: "<folder>/
// yyyy-MM-dd_hh_log.html", each opening with a header that styles and filters
// the entries by message type. Safe to call from any thread.
class HtmlLogWriter {
public:
    // keepOpen holds the current file open across messages (reopening it after
    // every message once 512 characters have been written); otherwise the
    // file is opened and closed for every message.
    HtmlLogWriter(const QString& folder, bool keepOpen);
    HtmlLogWriter(const HtmlLogWriter&) = delete;
    HtmlLogWriter& operator=(const HtmlLogWriter&) = delete;

    // False, with lastError, when the file could not be written; the message
    // is then lost.
    bool write(QtMsgType type, const QString& message, const QDateTime& now);
    QString lastError() const;

    void setFolder(const QString& folder);

    // "<folder>/yyyy-MM-dd_hh_log.html"
    static QString fileName(const QString& folder, const QDateTime& time);
    // One entry: the message HTML-escaped after its time, in a div whose class
    // is the letter of its type.
    static QString entry(QtMsgType type, const QString& message, const QDateTime& time);
    static const QString& header();

private:
    bool openAppending(QFile& file);
    // Closes the kept file and opens the named one for appending.
    bool openKept(const QString& name);
    bool writePerMessage(const QString& name, const QString& text);
    bool writeKeptOpen(const QString& name, const QString& text);

    mutable std::mutex m_mutex;
    QString m_folder;
    bool m_keepOpen;
    QFile m_file;
    int m_written = 0;
    QString m_lastError;
};

}  // namespace Logger
