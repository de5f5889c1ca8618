#pragma once

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "conversion/protocol/ConverterFrame.h"

namespace VXMConvertCommon {

// One converter process and the local socket to it.
class CSession : public QObject
{
    Q_OBJECT
public:
    CSession();
    ~CSession() override;

    // Starts the program (unless it runs already), writes input to its
    // standard input and connects to the server named name. Blocks the
    // calling thread, running local event loops in its pauses; false, with a
    // warning, when the program does not start, the socket does not connect,
    // the program ends first or Cancel was called meanwhile.
    bool StartSession(const QString& name, const QString& program, const QStringList& arguments,
                      const QByteArray& input);
    // One frame on the socket; lost when the socket is not connected.
    void SendData(const QByteArray& data);

    const QString& Name() const { return m_name; }
    bool IsStarting() const { return m_starting; }
    bool IsCancelled() const { return m_cancelled; }
    // The end of the session was reported already.
    bool EndReported() const { return m_endReported; }
    // The converter process has not finished yet.
    bool IsRunning() const { return m_process.state() != QProcess::NotRunning; }
    // The converter sent its final reply: it only quits from then on.
    void MarkFinalReply() { m_finalReply = true; }
    bool HasFinalReply() const { return m_finalReply; }
    // Makes a running StartSession give up at its next wait.
    void Cancel() { m_cancelled = true; }

signals:
    void readyRead(const QByteArray& data);
    // The session ended: its socket disconnected or its process finished,
    // whichever came first; sent once.
    void disconnected();

private slots:
    void onProcessStarted();
    void onProcessErrorOccurred(QProcess::ProcessError error);
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onSocketConnected();
    void onSocketDisconnected();
    void onSocketError(QLocalSocket::LocalSocketError error);
    void onSocketReadyRead();

private:
    bool StartProcess(const QString& program, const QStringList& arguments, const QByteArray& input);
    bool ConnectSocket();
    bool GaveUp() const { return m_cancelled || m_process.state() == QProcess::NotRunning; }
    void ReportEnd();

    QProcess m_process;
    QLocalSocket m_socket;
    QString m_name;
    ConvertProtocol::FrameReader m_reader;
    bool m_starting = false;
    bool m_cancelled = false;
    bool m_endReported = false;
    bool m_finalReply = false;
};

}  // namespace VXMConvertCommon
