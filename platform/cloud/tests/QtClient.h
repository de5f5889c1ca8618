#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPair>
#include <QString>

namespace LocalCloud::testing {

// A cookie jar that shows and replaces its whole content.
class OpenCookieJar : public QNetworkCookieJar
{
public:
    QList<QNetworkCookie> Cookies() const { return allCookies(); }
    void Replace(const QList<QNetworkCookie>& cookies) { setAllCookies(cookies); }
};

struct QtReply
{
    // 0 when no HTTP reply arrived.
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QNetworkReply::RawHeaderPair> headers;

    QByteArray Header(const QByteArray& name) const;
};

// Requests as the editor's login code sends them: one access manager with
// one cookie jar, the editor's default headers, each request waited for (at
// most 30 s) in a local event loop.
class QtClient
{
public:
    QtClient();
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    QtReply Get(const QString& url, const Headers& headers = {});
    QtReply Send(const QByteArray& method, const QString& url, const QByteArray& body, const Headers& headers = {});

    OpenCookieJar& Jar() { return *jar_; }

private:
    QNetworkAccessManager manager_;
    OpenCookieJar* jar_; // owned by the manager
};

} // namespace LocalCloud::testing
