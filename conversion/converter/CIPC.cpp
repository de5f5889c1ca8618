/*
 * Accepts local clients, cuts their byte streams into frames and hands each payload on as a
 * signal; replies go the other way, to the clients connected at that moment. Every socket has its
 * own FrameReader in m_clients, and that map also decides who counts as connected. Slots ignore a
 * socket that is no longer in it.
 */
#include "conversion/converter/CIPC.h"

#include "conversion/converter/ConverterLog.h"

namespace NWConverter {

CIPC::~CIPC() {
    // The map is emptied before the sockets are deleted: deleting a connected one can emit
    // disconnected, and onDisconnected then finds no entry and returns.
    const QList<QLocalSocket*> sockets = m_clients.keys();
    m_clients.clear();
    qDeleteAll(sockets);
    if (m_server) m_server->close();
}

void CIPC::onInit(const QString& serverName) {
    m_server = std::make_unique<QLocalServer>();
    // Only the user who runs the converter may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, &CIPC::onNewConnection);
    // A socket file left by a converter that was killed would make listen fail.
    QLocalServer::removeServer(serverName);
    const bool ok = m_server->listen(serverName);
    if (!ok) NWCONVERTER_WARN << "listen failed " << serverName << ' ' << m_server->errorString();
    emit readyInit(ok);
}

void CIPC::onBroadcastData(const QByteArray& data) {
    const QByteArray frame = ConvertProtocol::makeFrame(data);
    for (auto it = m_clients.keyBegin(); it != m_clients.keyEnd(); ++it) {
        (*it)->write(frame);
        (*it)->flush();
    }
}

void CIPC::onNewConnection() {
    // Several clients may be waiting behind one newConnection signal, so the queue is drained.
    while (m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        connect(socket, &QLocalSocket::errorOccurred, this, &CIPC::onError);
        connect(socket, &QLocalSocket::readyRead, this, &CIPC::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &CIPC::onDisconnected);
        m_clients.insert(socket, {});
    }
}

void CIPC::onError(QLocalSocket::LocalSocketError) {
    if (auto* socket = qobject_cast<QLocalSocket*>(sender()))
        NWCONVERTER_WARN << "socket error " << socket->errorString();
}

void CIPC::onReadyRead() {
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    auto client = m_clients.find(socket);
    if (client == m_clients.end()) return;
    // One read may hold part of a frame or several frames. Payloads completed before a bad header
    // are still passed on.
    QList<QByteArray> payloads;
    const bool ok = client->append(socket->readAll(), payloads);
    for (const QByteArray& payload : payloads) emit readyRead(payload);
    if (ok) return;
    // The stream cannot be followed past a bad header: close this connection
    // and go on serving the others. It does not count as a client that left.
    NWCONVERTER_WARN << "frame refused, connection closed: " << m_clients.value(socket).error();
    // Forgotten before abort, which can emit disconnected: with the connections cut,
    // onDisconnected does not run for this socket.
    forget(socket);
    socket->abort();
}

void CIPC::onDisconnected() {
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    NWCONVERTER_INFO << "socket disconnected";
    auto client = m_clients.find(socket);
    if (client == m_clients.end()) return;
    if (client->pendingBytes() > 0)
        NWCONVERTER_WARN << "incomplete frame dropped: " << client->pendingBytes() << " bytes";
    // Removed first, so that the size emitted next counts only the others.
    forget(socket);
    emit disconnected(m_clients.size());
}

void CIPC::forget(QLocalSocket* socket) {
    m_clients.remove(socket);
    disconnect(socket, nullptr, this, nullptr);
    // Deleted later because the caller may be running inside a signal of this very socket.
    socket->deleteLater();
}

}  // namespace NWConverter
