/*
 * Runs a converter process and exchanges frames with it over a local socket. StartSession first
 * starts the process and hands it its input, then connects, waiting in blocking calls and in
 * pauses that run nested event loops; a Cancel can arrive in those pauses. Received bytes go
 * through m_reader, which turns them into payloads for readyRead. A socket disconnect and a
 * process finish both lead to ReportEnd, which lets only the first through.
 */
#include "conversion/client/CSession.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include "conversion/protocol/ConvertProtocol.h"

namespace VXMConvertCommon {

namespace {

constexpr int kStartWaitMs = 30000;
constexpr int kAfterStartPauseMs = 1000;
// When connects are refused at once, ten attempts with their 500 ms pauses take about 5 seconds;
// if each ran its full wait it would be about 305 seconds.
constexpr int kConnectAttempts = 10;
constexpr int kConnectWaitMs = 30000;
constexpr int kConnectRetryPauseMs = 500;
// How long an ended session gives its converter to quit before killing it.
constexpr int kTerminateWaitMs = 2000;

// Runs the calling thread's events for ms milliseconds.
void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

// The process and the socket are plain members, not child objects, so moveToThread would leave
// them behind: create the session on the thread that uses it.
CSession::CSession() {
    connect(&m_process, &QProcess::started, this, &CSession::onProcessStarted);
    connect(&m_process, &QProcess::errorOccurred, this, &CSession::onProcessErrorOccurred);
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, &CSession::onProcessFinished);
    connect(&m_socket, &QLocalSocket::connected, this, &CSession::onSocketConnected);
    connect(&m_socket, &QLocalSocket::disconnected, this, &CSession::onSocketDisconnected);
    connect(&m_socket, &QLocalSocket::errorOccurred, this, &CSession::onSocketError);
    connect(&m_socket, &QLocalSocket::readyRead, this, &CSession::onSocketReadyRead);
}

CSession::~CSession() {
    // Its owner ends it: the converter's end that follows is no failure.
    m_cancelled = true;
    // Closing the socket already reports the end, so the owner's slots can be called from within
    // this destructor.
    if (m_socket.state() == QLocalSocket::ConnectedState) m_socket.disconnectFromServer();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // A converter that ignores terminate for 2 seconds is killed, so the destructor can block
        // its thread that long or longer.
        if (!m_process.waitForFinished(kTerminateWaitMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // The members are destroyed after this body and may still emit signals, which must not reach
    // the slots of a half-destroyed session.
    m_socket.disconnect();
    m_process.disconnect();
}

bool CSession::StartSession(const QString& name, const QString& program, const QStringList& arguments,
                            const QByteArray& input) {
    m_name = name;
    // Covers both steps: while it is set, the owner must cancel the session and not delete it, as
    // this call still uses it.
    m_starting = true;
    qWarning() << "正在连接到进程";
    const bool ok = StartProcess(program, arguments, input) && ConnectSocket();
    m_starting = false;
    return ok;
}

bool CSession::StartProcess(const QString& program, const QStringList& arguments, const QByteArray& input) {
    if (m_process.state() == QProcess::NotRunning) {
        m_process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        m_process.setWorkingDirectory(QCoreApplication::applicationDirPath());
        m_process.start(program, arguments, QIODevice::ReadWrite);
        const bool started = m_process.waitForStarted(kStartWaitMs);
        if (started) {
            m_process.write(input);
            // Closing the channel after the write gives a converter that reads to the end of its
            // input that end.
            m_process.closeWriteChannel();
        }
        Pause(kAfterStartPauseMs);
        if (!started) {
            qWarning() << "进程启动失败: " << m_process.errorString();
            return false;
        }
    } else if (m_process.state() == QProcess::Starting && !m_process.waitForStarted(kStartWaitMs)) {
        qWarning() << "进程启动失败: " << m_process.errorString();
        return false;
    }
    // A cancel during the pause fails the start although the process runs; the destructor then
    // ends that process.
    return !m_cancelled;
}

// Returns true only for a connected socket on a session not cancelled. An empty server name means
// the session name gave none, and reason says why.
bool CSession::ConnectSocket() {
    QString reason;
    const QString serverName = ConvertProtocol::converterServerName(m_name, reason);
    if (serverName.isEmpty()) {
        qWarning() << "连接进程失败: " << reason;
        return false;
    }
    if (m_socket.state() == QLocalSocket::ConnectingState) m_socket.waitForConnected(kConnectWaitMs);
    for (int attempt = 0; m_socket.state() != QLocalSocket::ConnectedState && attempt < kConnectAttempts; ++attempt) {
        // Checked before each attempt: without a running process, or after a cancel, further
        // retries would only delay the failure.
        if (GaveUp()) break;
        m_socket.connectToServer(serverName, QIODevice::ReadWrite);
        if (m_socket.waitForConnected(kConnectWaitMs)) break;
        Pause(kConnectRetryPauseMs);
    }
    // Asks the socket's state afresh, because the loop can end by success, by giving up or by
    // running out of attempts.
    if (m_socket.state() == QLocalSocket::ConnectedState && !m_cancelled) {
        qWarning() << "连接成功";
        return true;
    }
    // A cancelled session ends on purpose: no failure to warn of.
    if (m_cancelled)
        qInfo() << "连接进程失败: " << QStringLiteral("cancelled");
    else
        qWarning() << "连接进程失败: " << m_socket.errorString();
    return false;
}

void CSession::SendData(const QByteArray& data) {
    m_socket.write(ConvertProtocol::makeFrame(data));
    // Pushes the frame out now instead of waiting for the next return to the event loop.
    m_socket.flush();
}

void CSession::onProcessStarted() {
    qInfo() << "Session process started" << m_process.processId();
}

void CSession::onProcessErrorOccurred(QProcess::ProcessError) {
    // The converter of a cancelled session is ended on purpose.
    if (m_cancelled)
        qInfo() << "Session process errorOccurred: " << m_process.processId() << m_process.errorString();
    else
        qWarning() << "Session process errorOccurred: " << m_process.processId() << m_process.errorString();
}

void CSession::onProcessFinished(int exitCode, QProcess::ExitStatus) {
    qInfo() << "Session process finished " << m_process.processId() << " with exitcode: " << exitCode;
    ReportEnd();
}

void CSession::onSocketConnected() {
    qInfo() << "Session socket connected";
}

// Counts as the end even while the process still runs, so EndReported and IsRunning can both be
// true.
void CSession::onSocketDisconnected() {
    qInfo() << "Session socket disconnected";
    ReportEnd();
}

void CSession::onSocketError(QLocalSocket::LocalSocketError) {
    qWarning() << "Session socket error" << m_socket.errorString();
}

// A read can bring part of a frame or several frames. Payloads already extracted are delivered
// even when the reader then refuses the data; abort drops the connection, which reports the end.
void CSession::onSocketReadyRead() {
    QList<QByteArray> payloads;
    const bool ok = m_reader.append(m_socket.readAll(), payloads);
    for (const QByteArray& payload : payloads) emit readyRead(payload);
    if (ok) return;
    qWarning() << "Session frame refused:" << m_reader.error();
    m_socket.abort();
}

void CSession::ReportEnd() {
    if (m_endReported) return;
    // Set before the signal, so a receiver that causes another end event gets no second report. In
    // the destructor, for example, the socket's disconnect reports and the process's finish then
    // returns early.
    m_endReported = true;
    emit disconnected();
}

}  // namespace VXMConvertCommon
