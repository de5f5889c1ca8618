#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkCookie>
#include <QNetworkRequest>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace HalvoPlugin {

using RequestDecorator = std::function<void(QNetworkRequest&)>;
// Takes a reply's body; its result is the request's.
using BodyHandler = std::function<bool(const QByteArray&)>;
// Asked now and then while a request waits; true ends it ("Operation canceled").
using CancelCheck = std::function<bool()>;

// A request with the plug-in's default headers (user agent, no caching,
// deflate) that follows redirects, and the plug-in's transfer time-out.
QNetworkRequest MakeDefaultRequest();

// The cookies of the plug-in's requests, kept for the process and shared by
// the network managers of all threads (the session's sign-in travels with a
// request of any thread); safe to call from any thread.
QList<QNetworkCookie> AllCookies();
void SetAllCookies(const QList<QNetworkCookie>& cookies);

// The calling thread's network manager of the plug-in's requests, made on its
// first use and ended with the thread (the first thread's with the library),
// with the shared cookies attached.
QNetworkAccessManager* GetNetworkManager();

// The transfer time-out of every request, in milliseconds (default 30000);
// a request that takes longer fails with "Operation canceled".
void SetHttpTimeout(int milliseconds);

// Waits in a local event loop until the reply finishes: the thread handles
// its events meanwhile. With a check, a reply it answers true for is aborted.
void WaitForReply(QNetworkReply& reply, const CancelCheck& cancelled = CancelCheck());

// Synchronous requests to base + path. A network error gives false after a
// warning with the reply's error text.
bool HttpGet(const QString& base, const QString& path, const RequestDecorator& decorator,
             const BodyHandler& handler);
// The body's JSON object replaces the target; false with "parse json failed:" when it is no JSON.
// The reason of a failure also goes to error when given.
bool HttpGetJson(const QString& base, const QString& path, const RequestDecorator& decorator,
                 QJsonObject& target, QString* error = nullptr, const CancelCheck& cancelled = CancelCheck());
bool HttpGetJsonArray(const QString& base, const QString& path, const RequestDecorator& decorator,
                      QJsonArray& target);
bool HttpPostJson(const QString& base, const QString& path, const QByteArray& body,
                  const RequestDecorator& decorator, const BodyHandler& handler);
bool HttpPutJson(const QString& base, const QString& path, const QByteArray& body,
                 const RequestDecorator& decorator, const BodyHandler& handler);

// A handler that takes any body.
bool AcceptAnyBody(const QByteArray& body);

}  // namespace HalvoPlugin
