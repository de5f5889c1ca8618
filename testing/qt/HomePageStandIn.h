#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QLocalServer>
#include <QString>

#include "conversion/protocol/ConverterFrame.h"

class QLocalSocket;

// The home page's local server as an editor tab meets it, listening under a
// fresh name: frames of a 4-byte big-endian length and one JSON object both
// ways, with one tab connected: the last one that connected.
class HomePageStandIn {
public:
    explicit HomePageStandIn(const QString& namePrefix);
    ~HomePageStandIn();
    bool listening() const { return server.isListening(); }
    QString name() const { return server.fullServerName(); }
    // The tab's next message; empty when none came within timeoutMs.
    QJsonObject message(int timeoutMs);
    // The next message that holds the key, skipping others; empty when none came in time.
    QJsonObject messageWith(const QString& key, int timeoutMs);
    // Both need a connected tab, that is a message before.
    void send(const QJsonObject& message);
    // Bytes as they are, for frames cut or damaged on purpose.
    void sendRaw(const QByteArray& bytes);
    // Goes as a home page that ends: the connection closes, the server stops.
    void leave();

private:
    bool readAvailable();

    QLocalServer server;
    QLocalSocket* socket = nullptr;
    ConvertProtocol::FrameReader reader;
    QList<QByteArray> payloads;
};
