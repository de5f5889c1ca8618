/*
 * Accepts local connections, holds them as unnamed until one proves itself, and then passes frames
 * between the named ones and the program through signals and SendTo. A socket moves from m_unnamed
 * to m_connections in Name; its object name, empty until then, tells Dispatch which state it is
 * in. ExpectTab must have run before a tab's naming frame arrives, or RefusalOf turns the
 * connection away. An entry in m_readers marks a connection as still served: Refuse and
 * onDisconnected remove it, and onReadyRead stops when it is gone.
 */
#include "plugins/home/CIPC.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUuid>
#include <QtDebug>

#include <string>

#include "platform/os/PeerCredentials.h"
#include "platform/os/RuntimePaths.h"

namespace HalvoEditor {

namespace {

// Compares in a time that does not depend on where the texts differ.
bool SameKey(const QString& a, const QString& b) {
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    if (left.size() != right.size()) return false;
    // Differing bits are collected and never cleared: 'a' against 'c' leaves 2 here, whatever the
    // later bytes are.
    char difference = 0;
    for (int i = 0; i < left.size(); ++i) difference |= char(left[i] ^ right[i]);
    return difference == 0;
}

}  // namespace

// Text that is not a JSON object gives an empty object here, and a missing or non-text value an
// empty name, so bad input and "main" come out alike.
QString ProcessNameOf(const QByteArray& frame) {
    const QString name = QJsonDocument::fromJson(frame).object().value("processName").toString();
    return name == QLatin1String("main") ? QString() : name;
}

CIPC::CIPC() : m_name(QUuid::createUuid().toString()) {
    connect(&m_server, &QLocalServer::newConnection, this, &CIPC::onNewConnection);
    // The option takes effect only for a later listen, so it is set first.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    // A bare name would put the socket into the shared temporary folder.
    std::filesystem::path folder;
    std::string reason;
    if (!zkos::findRuntimeDir(folder, reason)) {
        qWarning().noquote() << "the editor tabs cannot connect: " + QString::fromStdString(reason);
        return;
    }
    if (!m_server.listen(QString::fromStdString((folder / m_name.toStdString()).string())))
        qWarning().noquote() << "the editor tabs cannot connect: " + m_server.errorString();
}

CIPC::~CIPC() {
    // The server deletes its sockets after the maps are gone; closing ones
    // must not call back into this object then.
    for (QLocalSocket* socket : m_server.findChildren<QLocalSocket*>()) socket->disconnect(this);
    m_connections.clear();
    m_unnamed.clear();
    m_server.close();
}

void CIPC::ExpectTab(const QString& name, const QString& key, qint64 pid) { m_expected.insert(name, {key, pid}); }

QByteArray CIPC::PackFrame(const QByteArray& json) { return ConvertProtocol::makeFrame(json); }

void CIPC::Write(QLocalSocket* socket, const QByteArray& frame) {
    socket->write(frame);
    socket->flush();
}

void CIPC::SendTo(const QString& name, const QByteArray& json) {
    if (QLocalSocket* socket = m_connections.value(name)) Write(socket, PackFrame(json));
}

void CIPC::SendToAll(const QByteArray& json) {
    if (m_connections.isEmpty()) return;
    const QByteArray frame = PackFrame(json);
    // A write can find a tab gone, whose connection then leaves the map.
    const QList<QLocalSocket*> sockets = m_connections.values();
    // A socket that closes during the loop is deleted only later by deleteLater, so the copied
    // pointers stay valid.
    for (QLocalSocket* socket : sockets) Write(socket, frame);
}

void CIPC::onNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        // Connections that never name a tab cannot crowd a real tab out: the oldest goes.
        if (m_unnamed.size() >= kMaxUnnamedConnections) Refuse(m_unnamed.first(), "too many unnamed connections");
        m_unnamed.append(socket);
        m_readers.insert(socket, ConvertProtocol::FrameReader(kMaxFrameBytes));
        socket->setReadBufferSize(kMaxFrameBytes);
        connect(socket, &QLocalSocket::errorOccurred, this, &CIPC::onError);
        connect(socket, &QLocalSocket::readyRead, this, &CIPC::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &CIPC::onDisconnected);
        // The socket is the timer's context object: if it is deleted within the 10 seconds, the
        // call is dropped and never sees a dead pointer.
        QTimer::singleShot(kNameWithinMs, socket, [this, socket] {
            if (m_unnamed.contains(socket)) Refuse(socket, "no tab named within the time allowed");
        });
    }
}

void CIPC::onError(QLocalSocket::LocalSocketError) {
    if (auto* socket = qobject_cast<QLocalSocket*>(sender()))
        qWarning().noquote() << "socket error " + socket->errorString();
}

void CIPC::onReadyRead() {
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket || !m_readers.contains(socket)) return;
    ConvertProtocol::FrameReader& reader = m_readers[socket];
    QList<QByteArray> frames;
    // Frames that append hands over are dispatched even when it reports failure; the refusal comes
    // after the loop.
    const bool ok = reader.append(socket->readAll(), frames);
    for (const QByteArray& frame : qAsConst(frames)) {
        Dispatch(socket, frame);
        // A refused name ends the connection with the frames after it.
        if (!m_readers.contains(socket)) return;
    }
    // The stream has no frame boundary left to find: that tab is cut off.
    if (!ok) Refuse(socket, reader.error());
}

void CIPC::Dispatch(QLocalSocket* socket, const QByteArray& frame) {
    const QString name = socket->objectName();
    if (!name.isEmpty()) {
        emit readyRead(name, frame);
        return;
    }
    Name(socket, frame);
}

void CIPC::Name(QLocalSocket* socket, const QByteArray& frame) {
    const QString tab = ProcessNameOf(frame);
    if (tab.isEmpty()) return;
    const QString key = QJsonDocument::fromJson(frame).object().value("tabKey").toString();
    const QString refusal = RefusalOf(socket, tab, key);
    if (!refusal.isEmpty()) {
        Refuse(socket, "a connection naming tab " + tab + " is refused: " + refusal);
        return;
    }
    // The key is spent here, so a tab that reconnects needs a new ExpectTab.
    m_expected.remove(tab);
    m_unnamed.removeOne(socket);
    socket->setObjectName(tab);
    m_connections.insert(tab, socket);
}

// Asks the system about the peer last and compares its process with the one expected: a right key
// sent from process 900 is refused when ExpectTab was given 800.
QString CIPC::RefusalOf(QLocalSocket* socket, const QString& name, const QString& key) const {
    if (m_connections.contains(name)) return "the tab is connected already";
    const auto expected = m_expected.constFind(name);
    if (expected == m_expected.constEnd()) return "no such tab was started, or its key was used";
    if (!SameKey(key, expected->key)) return "its key is wrong";
    zkos::PeerCredentials peer;
    std::string reason;
    if (!zkos::peerCredentials(int(socket->socketDescriptor()), peer, reason)) return QString::fromStdString(reason);
    if (peer.pid != expected->pid)
        return QString("it comes from process %1, not from the tab's process %2").arg(peer.pid).arg(expected->pid);
    return {};
}

// The reader goes before the abort, which is how the loop in onReadyRead learns that its
// connection ended. The disconnected signal then brings onDisconnected, which deletes the socket.
void CIPC::Refuse(QLocalSocket* socket, const QString& reason) {
    qWarning().noquote() << "socket refused: " + reason;
    m_readers.remove(socket);
    m_unnamed.removeOne(socket);
    socket->abort();
}

void CIPC::onDisconnected() {
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket) return;
    qInfo() << "socket disconnected";
    m_readers.remove(socket);
    m_unnamed.removeOne(socket);
    // The server keeps its sockets as children until it goes: a closed one goes now.
    socket->deleteLater();
    const QString name = socket->objectName();
    // A connection that never got a name ends without a signal, and only the socket holding a name
    // may free it.
    if (name.isEmpty() || m_connections.value(name) != socket) return;
    m_connections.remove(name);
    // Sent after the removal, so a listener that calls SendTo for this name writes to nothing.
    emit disconnected(name);
}

}  // namespace HalvoEditor
