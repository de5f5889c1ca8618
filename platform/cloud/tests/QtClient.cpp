/*
 * Sends HTTP requests through Qt and turns its asynchronous replies into plain return values. Send
 * fills in the default headers, starts the request and runs a local event loop until the reply
 * finishes or the time limit ends it; Get is the short form without a body. Cookies stay in the
 * shared jar from one request to the next.
 */
#include "platform/cloud/tests/QtClient.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>

#include "testing/qt/QtTestApp.h"

namespace LocalCloud::testing {

// Header names match in any letter case; the first match wins, and a missing header gives an empty
// array.
QByteArray QtReply::Header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QtClient::QtClient() : jar_(new OpenCookieJar)
{
    qtTestApp();
    manager_.setCookieJar(jar_);
}

QtReply QtClient::Get(const QString& url, const Headers& headers)
{
    return Send("GET", url, {}, headers);
}

QtReply QtClient::Send(const QByteArray& method, const QString& url, const QByteArray& body, const Headers& headers)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::UserAgentHeader, "KelvarnSoft User Agent v1.0");
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Cache-control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    // Setting this header by hand turns off Qt's automatic decompression, so the body arrives as
    // sent.
    request.setRawHeader("Accept-Encoding", "deflate");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Applied last, so a caller's header replaces a default of the same name.
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    QBuffer data;
    data.setData(body);
    data.open(QIODevice::ReadOnly);
    QNetworkReply* reply =
        method == "GET" ? manager_.get(request) : manager_.sendCustomRequest(request, method, &data);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // A reply already finished will not signal again, and the loop would run until the timer
    // fires.
    if (!reply->isFinished())
        loop.exec();
    QtReply result;
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.error = reply->error();
        result.headers = reply->rawHeaderPairs();
    } else {
        result.error = QNetworkReply::TimeoutError;
        reply->abort();
    }
    delete reply;
    return result;
}

} // namespace LocalCloud::testing
