#pragma once

#include <QJsonObject>
#include <QString>

namespace BIZHUB {

// Told of asynchronous replies and of socket messages.
class NetworkAsnycObserver {
public:
    virtual void OnHttpResponse(const QString& /*requestId*/, const QJsonObject& /*response*/) {}
    virtual void OnSocketMessage(const QString& /*socketId*/, const QJsonObject& /*message*/) {}

protected:
    ~NetworkAsnycObserver() = default;
};

// "CIMNETWORK_MGR": JSON over HTTP to the cloud service or a hub, and hub
// web sockets. Paths are relative to the selected server address.
class INetworkMgr {
public:
    enum Kind { CloudServer = 0, HubServer = 2, HubSocket = 3 };

    // Kind 0 gets "/v1.0/service" appended.
    virtual void SetServerAddress(const int& kind, const QString& address) = 0;
    virtual bool SetBaseUrl(const QString& url) = 0;
    // False, keeping the base, for a kind never stored.
    virtual bool UseServer(const int& kind) = 0;
    // The waiting calls: true when a 2xx reply came within the time-out (ms).
    // The reply object takes any JSON object the server answered, error
    // envelopes included; a time-out leaves it as it was.
    virtual bool PostSync(const QString& path, const QJsonObject& body, QJsonObject& reply,
                          int timeoutMs) = 0;
    // The answer reaches the observers under the id; false when nothing was sent.
    virtual bool PostAsync(const QString& path, const QJsonObject& body, QString& requestId) = 0;
    virtual bool GetSync(const QString& path, QJsonObject& reply, int timeoutMs = 30000) = 0;
    virtual bool GetAsync(const QString& path, QString& requestId) = 0;
    // Receive only; a socket that loses its connection opens again.
    virtual bool OpenSocket(const QString& path, QString& socketId) = 0;
    virtual void CloseSocket(const QString& socketId) = 0;
    virtual void AddObserver(NetworkAsnycObserver* observer) = 0;
    virtual void RemoveObserver(NetworkAsnycObserver* observer) = 0;

protected:
    ~INetworkMgr() = default;
};

}  // namespace BIZHUB
