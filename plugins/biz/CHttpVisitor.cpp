/*
 * Sends one JSON request and delivers the parsed answer in either of two ways. Exchange blocks its
 * caller in a local event loop until the reply or a timeout, while ExchangeAsync returns at once
 * and OnRequestDown emits the result. Both share Send.
 */
#include "plugins/biz/CHttpVisitor.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace BIZHUB {

CHttpVisitor::CHttpVisitor(const QUrl& url, const QByteArray& token, int timeoutMs)
    : m_network(this), m_url(url), m_token(token), m_timeoutMs(timeoutMs) {}

QNetworkReply* CHttpVisitor::Send(const QJsonObject* body) {
    QNetworkRequest request(m_url);
    if (!m_token.isEmpty()) request.setRawHeader("access_token", m_token);
    request.setTransferTimeout(m_timeoutMs);
    if (!body) return m_network.get(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return m_network.post(request, QJsonDocument(*body).toJson(QJsonDocument::Indented));
}

bool CHttpVisitor::Exchange(const QJsonObject* body, QJsonObject& reply) {
    QNetworkReply* answer = Send(body);
    if (!answer) return false;
    QEventLoop loop;
    // Bounds the wait itself, in addition to the transfer timeout set on the request.
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(answer, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(qMax(0, m_timeoutMs));
    // A reply that has already finished will not signal again, so entering the loop would wait out
    // the whole timeout.
    if (!answer->isFinished()) loop.exec();
    bool ok = false;
    if (answer->isFinished()) {
        const int status = answer->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray bytes = answer->readAll();
        // Status 0 means no HTTP response came, and reply stays untouched. A 404 with a JSON body
        // still fills reply, though the result is false.
        if (status != 0) reply = ObjectOf(bytes);
        ok = answer->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    } else {
        answer->abort();
    }
    answer->deleteLater();
    return ok;
}

void CHttpVisitor::ExchangeAsync(const QJsonObject* body) {
    connect(&m_network, &QNetworkAccessManager::finished, this, &CHttpVisitor::OnRequestDown);
    Send(body);
}

QJsonObject CHttpVisitor::ObjectOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

void CHttpVisitor::OnRequestDown(QNetworkReply* pReply) {
    if (!pReply) return;
    emit received(this, ObjectOf(pReply->readAll()));
    pReply->deleteLater();
}

}  // namespace BIZHUB
