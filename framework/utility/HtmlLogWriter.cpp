/*
 * Turns each log message into one escaped HTML line and appends it to the file of the message's
 * hour. write() builds the entry, then under the mutex works out the file name and takes one of
 * two paths: a file opened for that message, or m_file kept open between messages. Both go through
 * openAppending, which gives a newly created file the page header, and writeText, which flushes.
 * The private methods take no lock and count on write() holding it; a failure leaves its reason in
 * m_lastError.
 */
#include "framework/utility/HtmlLogWriter.h"

#include <QByteArray>

#include <mutex>

namespace Logger {

namespace {

// Characters written before the kept file is reopened after every message.
constexpr int reopenAfter = 512;

// The body and html elements are not closed here, since entries are appended after this text. The
// class letters in the styles, in selectType and in the options must match those of classLetter,
// or entries lose their colour or their filter.
const QString headerText = QStringLiteral(
    "\n<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
    "<head>\n"
    "<title>Kelvarnsoft log file</title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
    "<style type=\"text/css\" id=\"logCss\">\n"
    "body { background: #18242b; color: #afc6d1; margin-right: 20px; margin-left: 20px; font-size: 14px; "
    "font-family: Arial, sans-serif, sans; }\n"
    "a { text-decoration: none; }\n"
    "a:link { color: #a0b2bb; }\n"
    "a:active { color: #f59504; }\n"
    "a:visited { color: #adc7d4; }\n"
    "a:hover { color: #e49115; }\n"
    "h1 { text-align: center; }\n"
    "h2 { color: #ebe5e5; }\n"
    ".d, .w, .c, .f, .i { padding: 3px; overflow: auto; }\n"
    ".d { background-color: #0f1011; color: #a8c1ce; }\n"
    ".i { background-color: #294453; color: #a8c1ce; }\n"
    ".w { background-color: #7993a0; color: #1b2329; }\n"
    ".c { background-color: #ff952b; color: #1d2930; }\n"
    ".f { background-color: #fc0808; color: #19242b; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<h1><a href=\"#\">Kelvarnsoft</a> 日志文件</h1>\n"
    "<script type=\"text/javascript\">\n"
    "function objHide(obj) { obj.style.display = \"none\"; }\n"
    "function objShow(obj) { obj.style.display = \"block\"; }\n"
    "function selectType() {\n"
    "  var type = document.getElementById(\"typeSelect\").value;\n"
    "  var classes = [\"d\", \"i\", \"w\", \"c\", \"f\"];\n"
    "  for (var k = 0; k < classes.length; k++) {\n"
    "    var shown = type == \"a\" || classes[k] == type;\n"
    "    var items = document.getElementsByClassName(classes[k]);\n"
    "    for (var n = 0; n < items.length; n++) { if (shown) objShow(items[n]); else objHide(items[n]); }\n"
    "  }\n"
    "}\n"
    "</script>\n"
    "<select id=\"typeSelect\" onchange=\"selectType()\">\n"
    "<option value=\"a\" selected=\"selected\">All</option>\n"
    "<option value=\"d\">Debug</option>\n"
    "<option value=\"i\">Info</option>\n"
    "<option value=\"w\">Warning</option>\n"
    "<option value=\"c\">Critical</option>\n"
    "<option value=\"f\">Fatal</option>\n"
    "</select>\n");

const QString entryFormat = QStringLiteral("<div class=\"%1\">%2</div>\r\n");

// The class letter of a message type: the character at the type's number.
QChar classLetter(QtMsgType type) {
    // The order follows Qt's numbering, in which info came last: debug 0, warning 1, critical 2,
    // fatal 3, info 4. A number outside the string counts as debug.
    static const QString letters = QStringLiteral("dwcfi");
    const int index = int(type);
    return index >= 0 && index < letters.size() ? letters[index] : QLatin1Char('d');
}

// The text as UTF-8, handed to the system when it returns. No QTextStream: one on a file
// that another thread closes flushes itself later on its own thread, outside
// the writer's lock.
bool writeText(QFile& file, const QString& text) {
    // The length is compared in bytes, not characters: one Chinese character is usually three
    // bytes in UTF-8.
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

}  // namespace

HtmlLogWriter::HtmlLogWriter(const QString& folder, bool keepOpen) : m_folder(folder), m_keepOpen(keepOpen) {}

// A file kept open under the old folder is not closed here; the next write sees that the name
// differs and switches files.
void HtmlLogWriter::setFolder(const QString& folder) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_folder = folder;
}

// The hour runs from 00 to 23 with leading zeros, so sorting by name is sorting by time, which the
// pruning in Logger.cpp relies on.
QString HtmlLogWriter::fileName(const QString& folder, const QDateTime& time) {
    return QStringLiteral("%1/%2_log.html").arg(folder, time.toString(QStringLiteral("yyyy-MM-dd_hh")));
}

QString HtmlLogWriter::entry(QtMsgType type, const QString& message, const QDateTime& time) {
    const QString line = time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char(' ') + message;
    // The message goes in last, so a "%1" or "%2" inside it stays as text instead of being taken
    // for a placeholder.
    return entryFormat.arg(classLetter(type)).arg(line.toHtmlEscaped());
}

const QString& HtmlLogWriter::header() { return headerText; }

bool HtmlLogWriter::write(QtMsgType type, const QString& message, const QDateTime& now) {
    // The entry depends on the arguments alone and is built before the lock. The same time also
    // names the file, so an entry stamped 14:59:59 lands in the file of hour 14 even if it is
    // written later.
    const QString text = entry(type, message, now);
    const std::lock_guard<std::mutex> lock(m_mutex);
    const QString name = fileName(m_folder, now);
    return m_keepOpen ? writeKeptOpen(name, text) : writePerMessage(name, text);
}

// Returns a copy, because another thread may replace the text once the lock is gone. The mutex is
// not recursive, so code that already holds it must not call this.
QString HtmlLogWriter::lastError() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

bool HtmlLogWriter::openAppending(QFile& file) {
    // Asked before opening, because opening for append creates the file and the header would then
    // never be written.
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_lastError = file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (!existed && !writeText(file, headerText + QStringLiteral("\r\n"))) {
        m_lastError = file.fileName() + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

bool HtmlLogWriter::writePerMessage(const QString& name, const QString& text) {
    QFile file(name);
    if (!openAppending(file)) return false;
    if (writeText(file, text)) return true;
    m_lastError = name + QStringLiteral(": ") + file.errorString();
    return false;
}

bool HtmlLogWriter::openKept(const QString& name) {
    // QFile must be closed before it gets another name; closing one that is not open does no harm.
    m_file.close();
    m_file.setFileName(name);
    return openAppending(m_file);
}

bool HtmlLogWriter::writeKeptOpen(const QString& name, const QString& text) {
    if (m_file.fileName() != name || !m_file.isOpen()) {
        // The first message of the process, of a new hour, or after a failed open.
        if (!openKept(name)) return false;
    }
    if (!writeText(m_file, text)) {
        m_lastError = name + QStringLiteral(": ") + m_file.errorString();
        return false;
    }
    // The count is never reset. With entries of 200 characters the third brings it to 600, past
    // 512, and from then on each message ends in a reopening. If that reopening fails, this
    // message is already written and the next one tries to open the file again.
    m_written += text.size();
    // Past the first characters the file is closed and reopened after every
    // message, so that its content is on disk even if the process dies.
    if (m_written >= reopenAfter) openKept(name);
    return true;
}

}  // namespace Logger
