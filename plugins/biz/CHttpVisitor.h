#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

class QNetworkReply;

namespace BIZHUB {

// One HTTP exchange of JSON: waited for, or answered through `received`.
class CHttpVisitor : public QObject {
    Q_OBJECT

public:
    // token: sent as "access_token"; empty for none.
    CHttpVisitor(const QUrl& url, const QByteArray& token, int timeoutMs);
    // body: null for a GET.
    QNetworkReply* Send(const QJsonObject* body);
    // Sends and waits, handling events; true for a 2xx reply in time. The
    // object takes the reply's JSON object unless nothing came in time.
    bool Exchange(const QJsonObject* body, QJsonObject& reply);
    // Sends and answers through `received` (with {} for a failure).
    void ExchangeAsync(const QJsonObject* body);

    // The top-level object of a reply body, {} for anything else.
    static QJsonObject ObjectOf(const QByteArray& body);

signals:
    void received(CHttpVisitor* pVistor, QJsonObject response);

private slots:
    void OnRequestDown(QNetworkReply* pReply);

private:
    QNetworkAccessManager m_network;
    QUrl m_url;
    QByteArray m_token;
    int m_timeoutMs;
};

}  // namespace BIZHUB
