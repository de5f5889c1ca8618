#include "apps/editor/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtDebug>

#include "platform/os/NamedMutex.h"
#include "platform/os/RuntimePaths.h"

namespace HalvoEditor {

namespace {

constexpr int answerTimeoutMs = 1000;
const char startLine[] = "start\n";

}  // namespace

CSingleInstance::CSingleInstance(const QString& id, QObject* parent)
    : QObject(parent), m_lock(std::make_unique<zkos::NamedMutex>(id.toStdString())) {
    const QString socketPath = QString::fromStdString((zkos::runtimeDir() / (id.toStdString() + ".socket")).string());
    // A lock file that cannot be opened cannot tell a second start either: the start goes on alone.
    if (m_lock->isValid() && !m_lock->tryLockFor(std::chrono::milliseconds(0))) {
        tellRunning(socketPath);
        return;
    }
    listen(socketPath);
}

CSingleInstance::~CSingleInstance() {
    if (m_server && m_lock->isValid()) {
        m_server->close();
        m_lock->unlock();
    }
}

void CSingleInstance::listen(const QString& socketPath) {
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket file left there is one a dead instance left.
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath))
        qWarning().noquote() << "single instance: cannot listen on" << socketPath << m_server->errorString();
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains('\n')) emit anotherStart();
            });
        }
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
