#pragma once

// The home page's local server: one connection per editor tab, named after its
// tab by the tab's first "processName" message; frames of a 4-byte big-endian
// length and one JSON object in both directions.
#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include "conversion/protocol/ConverterFrame.h"

namespace HalvoEditor {

// The tab name a connection's first frame gives it: the "processName" of a
// JSON object; empty when the frame names nothing ("main" is the home page).
QString ProcessNameOf(const QByteArray& frame);

class CIPC : public QObject {
    Q_OBJECT
public:
    // Listens under a fresh UUID text with braces, for this user's processes only.
    CIPC();
    ~CIPC() override;

    QString ServerName() const { return m_server.serverName(); }
    QString FullServerName() const { return m_server.fullServerName(); }
    // Sending to a name no connection carries does nothing.
    void SendTo(const QString& name, const QByteArray& json);
    void SendToAll(const QByteArray& json);
    static QByteArray PackFrame(const QByteArray& json);

signals:
    // One frame's payload, unparsed, from the named connection.
    void readyRead(QString socketName, QByteArray data);
    void disconnected(QString socketName);

private slots:
    void onNewConnection();
    void onError(QLocalSocket::LocalSocketError socketError);
    void onReadyRead();
    void onDisconnected();

private:
    void Dispatch(QLocalSocket* socket, const QByteArray& frame);
    static void Write(QLocalSocket* socket, const QByteArray& frame);

    QLocalServer m_server;
    QHash<QString, QLocalSocket*> m_connections;  // named connections, children of the server
    // A frame may arrive in pieces: each connection's reader keeps them.
    QHash<QLocalSocket*, ConvertProtocol::FrameReader> m_readers;
};

}  // namespace HalvoEditor
