#include "apps/editor/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtDebug>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/os/NamedMutex.h"
#include "platform/os/PeerCredentials.h"
#include "platform/os/RuntimePaths.h"

namespace HalvoEditor {

namespace {

constexpr int answerTimeoutMs = 1000;
const char startLine[] = "start\n";

// Another user reaches the socket only as root, who may do anything anyway;
// the check keeps the line to this user's own processes all the same.
bool FromThisUser(QLocalSocket* socket) {
    zkos::PeerCredentials peer;
    std::string reason;
    if (!zkos::peerCredentials(int(socket->socketDescriptor()), peer, reason)) return false;
    return peer.uid == ::geteuid();
}

}  // namespace

CSingleInstance::CSingleInstance(const QString& id, QObject* parent)
    : QObject(parent), m_lock(std::make_unique<zkos::NamedMutex>(id.toStdString())) {
    // Without a folder of the user's own there is neither lock nor socket: the start goes on alone.
    if (!m_lock->isValid()) {
        qWarning().noquote() << "single instance: a second start is not detected: " +
                                    QString::fromStdString(m_lock->error());
        return;
    }
    m_socketPath = QString::fromStdString((zkos::runtimeDir() / (id.toStdString() + ".socket")).string());
    if (!m_lock->tryLockFor(std::chrono::milliseconds(0))) {
        m_otherRunning = true;
        tellRunning(m_socketPath);
        return;
    }
    listen();
}

CSingleInstance::~CSingleInstance() {
    if (m_server) {
        m_server->close();
        m_lock->unlock();
    }
}

void CSingleInstance::listen() {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket file left there is one a dead instance left.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        qWarning().noquote() << "single instance: cannot listen on" << m_socketPath << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) accept(socket);
    });
}

void CSingleInstance::accept(QLocalSocket* socket) {
    const auto close = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    if (m_connections >= kMaxConnections || !FromThisUser(socket)) {
        close();
        return;
    }
    ++m_connections;
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->setReadBufferSize(kMaxLineBytes);
    QTimer::singleShot(kSilentMs, socket, close);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, close] {
        // A second start says one short line; a longer one ends the connection too.
        if (socket->canReadLine()) {
            emit anotherStart();
        } else if (socket->bytesAvailable() < kMaxLineBytes) {
            return;
        }
        close();
    });
}

void CSingleInstance::tellRunning(const QString& socketPath) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(answerTimeoutMs)) return;
    socket.write(startLine);
    socket.waitForBytesWritten(answerTimeoutMs);
    socket.disconnectFromServer();
}

}  // namespace HalvoEditor
