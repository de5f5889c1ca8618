#pragma once

#include <QByteArray>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

#include <memory>

#include "conversion/protocol/ConverterFrame.h"

namespace NWConverter {

// The local server of the converter and its client sockets; lives on the
// socket thread.
class CIPC : public QObject
{
    Q_OBJECT
public:
    CIPC() = default;
    ~CIPC() override;

signals:
    void readyRead(const QByteArray& data);
    // A known client left; remaining is the number still connected.
    void disconnected(int remaining);
    void readyInit(bool ok);

public slots:
    void onInit(const QString& serverName);
    void onBroadcastData(const QByteArray& data);

private slots:
    void onNewConnection();
    void onError(QLocalSocket::LocalSocketError error);
    void onReadyRead();
    void onDisconnected();

private:
    void forget(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> m_server;
    // The connected clients, each with the frame it is sending.
    QHash<QLocalSocket*, ConvertProtocol::FrameReader> m_clients;
};

}  // namespace NWConverter
