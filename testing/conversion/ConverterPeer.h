#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QString>

#include <vector>

#include "conversion/protocol/ConverterFrame.h"
#include "conversion/protocol/ConvertMessages.h"

// A client of the converter's local server: writes frames and collects the
// replies it reads.
class ConverterPeer
{
public:
    ConverterPeer();

    // Tries until the server listens or the time is up.
    bool connectTo(const QString& serverName, int timeoutMs = 30000);
    void send(const QJsonObject& message);
    void sendBytes(const QByteArray& bytes);
    bool waitForReplies(int count, int timeoutMs = 60000);
    // Until the last reply holds a final state (2 or 3).
    bool waitForFinalReply(int timeoutMs = 120000);
    bool waitForDisconnected(int timeoutMs = 10000);
    void disconnectFromServer() { m_socket.disconnectFromServer(); }

    const std::vector<ConvertProtocol::ConvertReply>& replies() const { return m_replies; }
    void clearReplies() { m_replies.clear(); }
    QLocalSocket& socket() { return m_socket; }

private:
    void read();

    QLocalSocket m_socket;
    ConvertProtocol::FrameReader m_reader;
    std::vector<ConvertProtocol::ConvertReply> m_replies;
};
