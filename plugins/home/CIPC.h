#pragma once

// The home page's local server: one connection per editor tab, named after its
// tab by the tab's first "processName" message, once the tab has proved who it
// is; frames of a 4-byte big-endian length and one JSON object in both
// directions.
#include <QByteArray>
#include <QHash>
#include <QList>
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
    // What a tab's message needs; a longer frame ends its connection.
    static constexpr qint32 kMaxFrameBytes = 64 * 1024;
    // Connections that have not named a tab yet: at most this many at a time
    // (a new one ends the oldest), each for at most this long.
    static constexpr int kMaxUnnamedConnections = 8;
    static constexpr int kNameWithinMs = 10000;

    // Listens under a fresh UUID text with braces in the user's own runtime
    // folder, for this user's processes only.
    CIPC();
    ~CIPC() override;

    // The UUID text; the tabs connect to the full name, the socket's path.
    QString ServerName() const { return m_name; }
    QString FullServerName() const { return m_server.fullServerName(); }
    // The tab that may take the name: the process pid the home started for
    // it, whose first frame carries key as "tabKey". The key serves once, and
    // a name stays with its first connection.
    void ExpectTab(const QString& name, const QString& key, qint64 pid);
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
    struct ExpectedTab {
        QString key;
        qint64 pid = 0;
    };

    void Dispatch(QLocalSocket* socket, const QByteArray& frame);
    void Name(QLocalSocket* socket, const QByteArray& frame);
    // Why the frame does not name the connection; empty when it does.
    QString RefusalOf(QLocalSocket* socket, const QString& name, const QString& key) const;
    void Refuse(QLocalSocket* socket, const QString& reason);
    static void Write(QLocalSocket* socket, const QByteArray& frame);

    QString m_name;
    QLocalServer m_server;
    QHash<QString, QLocalSocket*> m_connections;  // named connections, children of the server
    QList<QLocalSocket*> m_unnamed;              // oldest first
    QHash<QString, ExpectedTab> m_expected;
    // A frame may arrive in pieces: each connection's reader keeps them.
    QHash<QLocalSocket*, ConvertProtocol::FrameReader> m_readers;
};

}  // namespace HalvoEditor
