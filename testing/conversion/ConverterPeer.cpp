/*
 * Plays the client's side of the converter's local socket. Messages go out encoded and framed;
 * incoming bytes pass through the frame reader in read, which fills m_replies. The wait methods
 * check that list or the socket's state through waitUntil.
 */
#include "testing/conversion/ConverterPeer.h"

#include <QJsonDocument>
#include <QThread>

#include "conversion/protocol/ConvertProtocol.h"
#include "testing/qt/QtTestApp.h"

ConverterPeer::ConverterPeer() {
    QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] { read(); });
}

bool ConverterPeer::connectTo(const QString& serverName, int timeoutMs) {
    return waitUntil(
        [&] {
            if (m_socket.state() == QLocalSocket::ConnectedState) return true;
            m_socket.connectToServer(serverName);
            if (m_socket.waitForConnected(1000)) return true;
            // A refused connect returns at once, so the nap keeps the tries from spinning.
            QThread::msleep(50);
            return false;
        },
        timeoutMs);
}

void ConverterPeer::send(const QJsonObject& message) {
    sendBytes(ConvertProtocol::makeFrame(ConvertProtocol::encodePayload(message)));
}

// Adds no frame of its own, so a test can also send partial or malformed ones.
void ConverterPeer::sendBytes(const QByteArray& bytes) {
    m_socket.write(bytes);
    m_socket.flush();
}

bool ConverterPeer::waitForReplies(int count, int timeoutMs) {
    return waitUntil([&] { return int(m_replies.size()) >= count; }, timeoutMs);
}

// Looks at the last reply only. A final one left from an earlier job ends the wait at once, so
// call clearReplies before the next job.
bool ConverterPeer::waitForFinalReply(int timeoutMs) {
    return waitUntil(
        [&] { return !m_replies.empty() && ConvertProtocol::isFinalState(m_replies.back().state); }, timeoutMs);
}

bool ConverterPeer::waitForDisconnected(int timeoutMs) {
    return waitUntil([&] { return m_socket.state() == QLocalSocket::UnconnectedState; }, timeoutMs);
}

void ConverterPeer::read() {
    QList<QByteArray> payloads;
    // One read may bring part of a frame or several, hence a reader that lives as long as the peer
    // and a list of payloads.
    m_reader.append(m_socket.readAll(), payloads);
    for (const QByteArray& payload : payloads) {
        ConvertProtocol::ConvertReply reply;
        // Payloads that fromJson refuses are dropped and do not count in waitForReplies.
        if (ConvertProtocol::ConvertReply::fromJson(QJsonDocument::fromJson(payload).object(), reply))
            m_replies.push_back(reply);
    }
}
