#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

#include "testing/TempDir.h"

// The converter program copied into a folder of its own, where it keeps its
// log, its project store ("data") and its native-model folder ("zkgData").
class ConverterProgram
{
public:
    explicit ConverterProgram(const std::string& program);
    ~ConverterProgram();
    ConverterProgram(const ConverterProgram&) = delete;
    ConverterProgram& operator=(const ConverterProgram&) = delete;

    QString folder() const { return QString::fromStdString(m_folder.path().string()); }
    QString dataRoot() const { return folder() + QStringLiteral("/data"); }
    QString zkgRoot() const { return folder() + QStringLiteral("/zkgData"); }

    // Starts the program; input goes to its standard input, which is then closed.
    void start(const QStringList& arguments, const QByteArray& input = {});
    QProcess& process() { return m_process; }
    bool waitForExit(int timeoutMs);
    // The name of the local server a converter opens for session.
    static QString serverName(const QString& session);
    // The running program holds a listening local socket.
    bool listening() const;
    QString logText() const { return converterLogText(folder()); }

    // Every HTML log file of a converter installed in the folder, in name order.
    static QString converterLogText(const QString& folder);

private:
    TempDir m_folder{"zk-converter"};
    QProcess m_process;
};

// The converter's launch argument.
QString launchArgument(const QString& sessionName, const QString& serverAddr = {}, const QString& token = {},
                       const QString& cookies = {});
// A fresh session name, a UUID text without braces.
QString freshSessionName();
