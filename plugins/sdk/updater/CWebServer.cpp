/*
 * Asks the update service for the latest version with a blocking call: the request is posted, a
 * local event loop runs until the reply finishes or the time-out fires, and the outcome comes back
 * as one JSON object. Failures are reported in that object's "message", not by an exception or a
 * signal. The time-out is one value shared by the clients of the process.
 */
#include "plugins/sdk/updater/CWebServer.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>

#include "plugins/sdk/updater/NetErrorText.h"

namespace {

std::atomic<int> versionTimeoutMs{30000};

const QString findLatestRoute = QStringLiteral("/v1.0/service/sys/productVersion/findLatest");

}  // namespace

void CWebServer::SetTimeout(int milliseconds) {
    versionTimeoutMs = milliseconds;
}

QJsonObject CWebServer::FindLatestVersion(const QString& token, const QString& productId) {
    QUrl url(m_address + findLatestRoute);
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery leaves a plus sign as it is, which a server may read as
    // a space: "a+b" goes out as "a%2Bb".
    query.addQueryItem(QStringLiteral("access_token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
    query.addQueryItem(QStringLiteral("productId"), QString::fromLatin1(QUrl::toPercentEncoding(productId)));
    query.addQueryItem(QStringLiteral("productVersion"), QStringLiteral("0.0.0"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Content-type", "application/json");
    QNetworkReply* reply =
        m_manager.post(request, QJsonDocument(QJsonObject()).toJson(QJsonDocument::Indented));
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(versionTimeoutMs);
    // A reply that has finished already would not quit the loop, which would then wait for the
    // time-out.
    if (!reply->isFinished()) loop.exec();
    QJsonObject answer;
    if (!reply->isFinished()) {
        answer.insert("message", QStringLiteral("request timeout"));
        reply->abort();
    } else if (reply->error() != QNetworkReply::NoError) {
        answer.insert("message", LoggedErrorText(*reply, findLatestRoute));
    } else {
        answer = QJsonDocument::fromJson(reply->readAll()).object();
        if (answer.isEmpty()) answer.insert("message", QStringLiteral("unknown fatal"));
    }
    reply->deleteLater();
    return answer;
}
