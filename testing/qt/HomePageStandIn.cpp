/*
 * Plays the server end of a framed local-socket protocol on the test's own thread. The waiting
 * calls turn the event loop through waitUntil, while readAvailable moves bytes from the socket
 * through the frame reader into payloads, where messages queue in order of arrival.
 */
#include "testing/qt/HomePageStandIn.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QUuid>

#include "testing/qt/QtTestApp.h"

HomePageStandIn::HomePageStandIn(const QString& namePrefix) {
    server.listen(namePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

HomePageStandIn::~HomePageStandIn() { server.close(); }

bool HomePageStandIn::readAvailable() {
    // A tab that connects anew replaces the one before.
    if (server.hasPendingConnections()) {
        socket = server.nextPendingConnection();
        // A new reader forgets a frame half received from the former tab, and clearing the queue
        // keeps that tab's messages from passing for the new one's.
        reader = ConvertProtocol::FrameReader();
        payloads.clear();
    }
    if (socket && socket->bytesAvailable() > 0) reader.append(socket->readAll(), payloads);
    return !payloads.isEmpty();
}

QJsonObject HomePageStandIn::message(int timeoutMs) {
    if (!waitUntil([&] { return readAvailable(); }, timeoutMs)) return {};
    return QJsonDocument::fromJson(payloads.takeFirst()).object();
}

QJsonObject HomePageStandIn::messageWith(const QString& key, int timeoutMs) {
    QJsonObject found;
    waitUntil(
        [&] {
            // Messages without the key are dropped for good; those behind the match stay queued
            // for the next call.
            while (readAvailable()) {
                const QJsonObject next = QJsonDocument::fromJson(payloads.takeFirst()).object();
                if (next.contains(key)) {
                    found = next;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

void HomePageStandIn::send(const QJsonObject& message) {
    sendRaw(ConvertProtocol::makeFrame(ConvertProtocol::encodePayload(message)));
}

void HomePageStandIn::sendRaw(const QByteArray& bytes) {
    socket->write(bytes);
    socket->flush();
}

void HomePageStandIn::leave() {
    if (socket) socket->abort();
    server.close();
}
