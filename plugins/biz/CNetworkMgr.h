/*
 * Declares the manager that turns relative paths into requests on a selectable server. It holds
 * the current base URL, the configured addresses by kind, and the running visitors by id.
 * Asynchronous calls hand out an id that the observer later receives with the result, and UnInit
 * releases the visitors that are left.
 */
#pragma once

#include <QMap>
#include <QObject>

#include "framework/kernel/IMgrObject.h"
#include "framework/utility/ISubject.h"
#include "plugins/biz/INetworkMgr.h"

namespace BIZHUB {

class CHttpVisitor;
class CSocketVisitor;

// "CIMNETWORK_MGR". The login token ("token") goes only to the configured
// server addresses, never to another base set with SetBaseUrl.
class CNetworkMgr : public QObject,
                    public QORA::IMgrObject,
                    public INetworkMgr,
                    public NWUTILITY::ISubject<NetworkAsnycObserver> {
    Q_OBJECT

public:
    ~CNetworkMgr() override;

    QString GetName() const override;
    bool PostInit() override;
    bool UnInit() override;

    void SetServerAddress(const int& kind, const QString& address) override;
    bool SetBaseUrl(const QString& url) override;
    bool UseServer(const int& kind) override;
    bool PostSync(const QString& path, const QJsonObject& body, QJsonObject& reply, int timeoutMs) override;
    bool PostAsync(const QString& path, const QJsonObject& body, QString& requestId) override;
    bool GetSync(const QString& path, QJsonObject& reply, int timeoutMs) override;
    bool GetAsync(const QString& path, QString& requestId) override;
    bool OpenSocket(const QString& path, QString& socketId) override;
    void CloseSocket(const QString& socketId) override;
    void AddObserver(NetworkAsnycObserver* observer) override;
    void RemoveObserver(NetworkAsnycObserver* observer) override;

private:
    QUrl UrlOf(const QString& path) const;
    // The token for a URL under one of the configured addresses, else empty.
    QByteArray TokenFor(const QUrl& url) const;
    bool Async(const QString& path, const QJsonObject* body, QString& requestId);
    void OnHttpReceived(CHttpVisitor* visitor, const QJsonObject& response);
    void OnSocketReceived(CSocketVisitor* visitor, const QJsonObject& message);

    // Visitors created in Async; each is taken out and deleted after its one answer, or in UnInit.
    QMap<QString, CHttpVisitor*> m_requests;
    // A socket stays here through any number of messages, until CloseSocket or UnInit.
    QMap<QString, CSocketVisitor*> m_sockets;
    // Besides serving UseServer, these addresses decide where the token may go, so adding one also
    // extends that set.
    QMap<int, QString> m_addresses;
    QString m_baseUrl;
};

}  // namespace BIZHUB
