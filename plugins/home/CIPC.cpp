#include "plugins/home/CIPC.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QtDebug>

namespace HalvoEditor {

QString ProcessNameOf(const QByteArray& frame) {
    const QString name = QJsonDocument::fromJson(frame).object().value("processName").toString();
    return name == QLatin1String("main") ? QString() : name;
}

CIPC::CIPC() {
    connect(&m_server, &QLocalServer::newConnection, this, &CIPC::onNewConnection);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(QUuid::createUuid().toString());
}

CIPC::~CIPC() {
    // The server deletes its sockets after the maps are gone; closing ones
    // must not call back into this object then.
    for (QLocalSocket* socket : m_server.findChildren<QLocalSocket*>()) socket->disconnect(this);
    m_connections.clear();
    m_server.close();
}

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
    for (QLocalSocket* socket : sockets) Write(socket, frame);
}

void CIPC::onNewConnection() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        m_readers.insert(socket, {});
        connect(socket, &QLocalSocket::errorOccurred, this, &CIPC::onError);
        connect(socket, &QLocalSocket::readyRead, this, &CIPC::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &CIPC::onDisconnected);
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
    const bool ok = reader.append(socket->readAll(), frames);
    for (const QByteArray& frame : qAsConst(frames)) Dispatch(socket, frame);
    if (!ok) {
        // The stream has no frame boundary left to find: that tab is cut off.
        qWarning().noquote() << "socket refused: " + reader.error();
        m_readers.remove(socket);
        socket->abort();
    }
}

void CIPC::Dispatch(QLocalSocket* socket, const QByteArray& frame) {
    const QString name = socket->objectName();
    if (!name.isEmpty()) {
        emit readyRead(name, frame);
        return;
    }
    const QString tab = ProcessNameOf(frame);
    if (tab.isEmpty()) return;
    socket->setObjectName(tab);
    if (!m_connections.contains(tab)) m_connections.insert(tab, socket);
}

void CIPC::onDisconnected() {
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket) return;
    qInfo() << "socket disconnected";
    m_readers.remove(socket);
    const QString name = socket->objectName();
    if (m_connections.value(name) != socket) return;
    m_connections.remove(name);
    emit disconnected(name);
}

}  // namespace HalvoEditor
