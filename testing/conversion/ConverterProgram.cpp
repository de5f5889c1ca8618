#include "testing/conversion/ConverterProgram.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <filesystem>

#include "conversion/protocol/ConverterLaunchArgs.h"
#include "testing/qt/QtTestApp.h"

ConverterProgram::ConverterProgram(const std::string& program) {
    const std::filesystem::path copy = m_folder.path() / "VXMConverter";
    std::filesystem::copy_file(program, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
}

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
    m_process.closeWriteChannel();
}

bool ConverterProgram::waitForExit(int timeoutMs) {
    return waitUntil([this] { return m_process.state() == QProcess::NotRunning; }, timeoutMs);
}

QString ConverterProgram::converterLogText(const QString& folder) {
    QDir logs(folder + QStringLiteral("/Log/VXMConvert"));
    QString text;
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
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
