/*
 * Serves one canned response over loopback TCP and records what was asked. Each accepted socket
 * gets a buffer that fills until a whole request is there, which is then stored and answered. All
 * of it happens in signal handlers, so nothing arrives unless the event loop turns.
 */
#include "testing/qt/ScriptedHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

QByteArray ScriptedHttpServer::Request::target() const {
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    return words.size() >= 2 ? words[1] : QByteArray();
}

QByteArray ScriptedHttpServer::Request::header(const QByteArray& name) const {
    for (const QByteArray& line : head.split('\n')) {
        // The first colon splits, so "Host: a:80" yields "a:80"; trimming also removes the '\r'
        // that splitting at '\n' leaves.
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower()) return line.mid(colon + 1).trimmed();
    }
    return {};
}

ScriptedHttpServer::ScriptedHttpServer() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
    });
    // Port 0 lets the system pick a free port, which url() then reports.
    server_.listen(QHostAddress::LocalHost, 0);
}

QString ScriptedHttpServer::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

QByteArray ScriptedHttpServer::okResponse(const QByteArray& body, const QByteArray& contentType) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void ScriptedHttpServer::serve(QTcpSocket* socket) {
    socket->setParent(this);
    auto* received = new QByteArray;
    connect(socket, &QObject::destroyed, this, [received] { delete received; });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
        received->append(socket->readAll());
        const int headEnd = received->indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        Request request{received->left(headEnd), {}};
        // Without a Content-Length this is 0, and the request is complete at the end of its head.
        const int length = request.header("Content-Length").toInt();
        // The 4 is the blank line "\r\n\r\n": a head of 50 bytes with a body of 10 needs 64 bytes.
        if (received->size() < headEnd + 4 + length) return;
        request.body = received->mid(headEnd + 4, length);
        received->clear();
        requests_.append(request);
        if (response_.isEmpty()) return;
        socket->write(response_);
        socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}
