/*
 * Exchanges lines with a plug-in over a local socket. report accepts the connection while it waits
 * and then keeps to it, so say and quit depend on an earlier report having come.
 */
#include "testing/qt/TabHomeChannel.h"

#include <QJsonDocument>
#include <QLocalSocket>
#include <QUuid>

#include "testing/qt/QtTestApp.h"

TabHomeChannel::TabHomeChannel(const QString& namePrefix) {
    server.listen(namePrefix + QUuid::createUuid().toString(QUuid::WithoutBraces));
}

TabHomeChannel::~TabHomeChannel() { server.close(); }

QJsonObject TabHomeChannel::report(int timeoutMs) {
    const bool came = waitUntil(
        [&] {
            if (!socket && server.hasPendingConnections()) socket = server.nextPendingConnection();
            // Waits for a whole line, so that readLine does not return half a JSON object.
            return socket && socket->canReadLine();
        },
        timeoutMs);
    return came ? QJsonDocument::fromJson(socket->readLine()).object() : QJsonObject();
}

void TabHomeChannel::say(const QByteArray& line) {
    socket->write(line + "\n");
    socket->flush();
}

void TabHomeChannel::quit() { say("quit"); }

void TabHomeChannel::leave() {
    if (socket) socket->abort();
    server.close();
}
