/*
 * Runs a copy of the converter in a folder of its own, feeds its standard input and watches it
 * from outside. start launches the copy there, waitForExit follows the process state, and
 * listening searches /proc for an accepting local socket of that process. The remaining functions
 * supply session names, the server name and the launch argument, and collect the log text.
 */
#include "testing/conversion/ConverterProgram.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <unistd.h>

#include <filesystem>
#include <set>

#include "conversion/protocol/ConverterLaunchArgs.h"
#include "conversion/protocol/ConvertProtocol.h"
#include "testing/qt/QtTestApp.h"

ConverterProgram::ConverterProgram(const std::string& program) {
    const std::filesystem::path copy = m_folder.path() / "VXMConverter";
    std::filesystem::copy_file(program, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
}

// Members are destroyed after this body, so the program is killed and waited for before its folder
// goes.
ConverterProgram::~ConverterProgram() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished();
}

void ConverterProgram::start(const QStringList& arguments, const QByteArray& input) {
    m_process.setWorkingDirectory(folder());
    m_process.start(folder() + QStringLiteral("/VXMConverter"), arguments);
    m_process.waitForStarted();
    m_process.write(input);
    // Ends the program's input once the written bytes are through; a program reading to the end
    // would otherwise keep waiting.
    m_process.closeWriteChannel();
}

bool ConverterProgram::waitForExit(int timeoutMs) {
    return waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

QString ConverterProgram::serverName(const QString& session) {
    QString reason;
    return ConvertProtocol::converterServerName(session, reason);
}

bool ConverterProgram::listening() const {
    // The program's sockets by inode, then the system's table of local
    // sockets, where a listening one carries the accepting flag 00010000.
    std::set<QByteArray> inodes;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(m_process.processId());
    // A socket's link points to no real file, and QDir lists such broken links only with the
    // System filter.
    for (const QString& fd : QDir(fds).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[64] = {};
        const QByteArray link = (fds + QLatin1Char('/') + fd).toLocal8Bit();
        const ssize_t length = readlink(link.constData(), target, sizeof target - 1);
        const QByteArray text(target, length > 0 ? int(length) : 0);
        // "socket:[4711]" has 13 characters: from position 8, 13 - 9 = 4 of them give "4711".
        if (text.startsWith("socket:[")) inodes.insert(text.mid(8, text.size() - 9));
    }
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly)) return false;
    // The first line holds the column headings.
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        // Field 3 holds the flags and field 6 the inode. A socket without a path has just seven
        // fields, so the path is not required.
        if (fields.size() >= 7 && fields.at(3) == "00010000" && inodes.count(fields.at(6)) > 0) return true;
    }
    return false;
}

QString ConverterProgram::converterLogText(const QString& folder) {
    QDir logs(folder + QStringLiteral("/Log/VXMConvert"));
    QString text;
    // Files are joined in name order; a missing folder gives an empty text.
    for (const QString& name : logs.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly)) text += QString::fromUtf8(file.readAll());
    }
    return text;
}

QString launchArgument(const QString& sessionName, const QString& serverAddr, const QString& token,
                       const QString& cookies) {
    ConvertProtocol::ConverterLaunchArgs args;
    args.sessionName = sessionName;
    args.serverAddr = serverAddr;
    args.token = token;
    args.cookies = cookies;
    return QString::fromUtf8(args.toArgument());
}

QString freshSessionName() {
    // A new UUID per call keeps tests running side by side from sharing a session name.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
