/*
 * Runs the plug-in's HTTP requests synchronously on whichever thread calls. The public Get, Post
 * and Put functions end in one send routine, which builds the request, takes the thread's own
 * network manager, waits in a local event loop and passes the body to a handler. The managers are
 * separate for each thread, but their cookie jars all forward to one store behind a mutex, so a
 * sign-in made on one thread holds for the others.
 */
#include "plugins/sdk/SdkHttp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkCookieJar>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

#include "plugins/sdk/updater/NetErrorText.h"

namespace HalvoPlugin {

namespace {

// Atomic because one thread may set it while others build requests.
std::atomic<int> httpTimeoutMs{30000};
constexpr int cancelCheckMs = 50;

// The one store of the cookies, its jar used under the mutex only.
class CookieStore {
public:
    QList<QNetworkCookie> all() {
        QMutexLocker lock(&m_mutex);
        return m_jar.all();
    }
    void setAll(const QList<QNetworkCookie>& cookies) {
        QMutexLocker lock(&m_mutex);
        m_jar.setAll(cookies);
    }
    QList<QNetworkCookie> forUrl(const QUrl& url) {
        QMutexLocker lock(&m_mutex);
        return m_jar.cookiesForUrl(url);
    }
    bool setFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) {
        QMutexLocker lock(&m_mutex);
        return m_jar.setCookiesFromUrl(cookies, url);
    }
    bool insert(const QNetworkCookie& cookie) {
        QMutexLocker lock(&m_mutex);
        return m_jar.insertCookie(cookie);
    }
    bool update(const QNetworkCookie& cookie) {
        QMutexLocker lock(&m_mutex);
        return m_jar.updateCookie(cookie);
    }
    bool remove(const QNetworkCookie& cookie) {
        QMutexLocker lock(&m_mutex);
        return m_jar.deleteCookie(cookie);
    }

private:
    // Opens the protected list access of the base jar. It overrides no virtual function, so
    // nothing the base jar calls on itself comes back to the store to lock its non-recursive mutex
    // again.
    struct Jar : QNetworkCookieJar {
        QList<QNetworkCookie> all() const { return allCookies(); }
        void setAll(const QList<QNetworkCookie>& cookies) { setAllCookies(cookies); }
    };
    QMutex m_mutex;
    Jar m_jar;
};

// Made on first use; the language guards that moment against several threads arriving at once.
CookieStore& cookieStore() {
    static CookieStore store;
    return store;
}

// The jar of one thread's manager (which owns it): the shared store's cookies.
class SharedCookieJar : public QNetworkCookieJar {
public:
    QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const override { return cookieStore().forUrl(url); }
    bool setCookiesFromUrl(const QList<QNetworkCookie>& cookies, const QUrl& url) override {
        return cookieStore().setFromUrl(cookies, url);
    }
    bool insertCookie(const QNetworkCookie& cookie) override { return cookieStore().insert(cookie); }
    bool updateCookie(const QNetworkCookie& cookie) override { return cookieStore().update(cookie); }
    bool deleteCookie(const QNetworkCookie& cookie) override { return cookieStore().remove(cookie); }
};

std::unique_ptr<QNetworkAccessManager> makeManager() {
    auto manager = std::make_unique<QNetworkAccessManager>();
    // The manager takes ownership of its jar, so one jar cannot serve several managers; each gets
    // its own thin one over the store.
    manager->setCookieJar(new SharedCookieJar);
    return manager;
}

enum class Method { Get, Post, Put };

// Runs one request to its end. The handler sees the body only when the reply has no error, and its
// answer becomes the result. base and path are joined as they are, so the slash between them has
// to be in one of them.
bool send(Method method, const QString& base, const QString& path, const QByteArray& body,
          const RequestDecorator& decorator, const BodyHandler& handler, QString* error = nullptr,
          const CancelCheck& cancelled = CancelCheck()) {
    QNetworkRequest request = MakeDefaultRequest();
    request.setUrl(QUrl(base + path));
    if (method != Method::Get) request.setRawHeader("Content-Type", "application/json");
    // Runs after the defaults, so the decorator can replace a header set above, Content-Type
    // included.
    if (decorator) decorator(request);
    QNetworkAccessManager* manager = GetNetworkManager();
    std::unique_ptr<QNetworkReply> reply(method == Method::Get    ? manager->get(request)
                                         : method == Method::Post ? manager->post(request, body)
                                                                  : manager->put(request, body));
    // Events of this thread are handled in here, so other code of the thread, even another send,
    // may run before this returns.
    WaitForReply(*reply, cancelled);
    // A cancel or a time-out ends here too, as do HTTP error statuses, which Qt reports as reply
    // errors.
    if (reply->error() != QNetworkReply::NoError) {
        const QString text = LoggedErrorText(*reply, path);
        qWarning().noquote() << text;
        if (error) *error = text;
        return false;
    }
    // Without a handler even a successful request counts as false; AcceptAnyBody serves callers
    // that do not need the body.
    return handler ? handler(reply->readAll()) : false;
}

bool parseJson(const QByteArray& body, QJsonDocument& document, QString* error = nullptr) {
    QJsonParseError parsing;
    document = QJsonDocument::fromJson(body, &parsing);
    // Only text that is no JSON document fails. One of the other kind passes: HttpGetJson given
    // "[1]" succeeds with an empty object.
    if (document.isNull()) {
        const QString text = QStringLiteral("parse json failed: ") + parsing.errorString();
        qWarning().noquote() << text;
        if (error) *error = text;
        return false;
    }
    return true;
}

}  // namespace

QNetworkRequest MakeDefaultRequest() {
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("KelvarnSoft User Agent v1.0"));
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Cache-control", "no-cache");
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Accept-Encoding", "deflate");
    // Redirects may lead from http to https, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(httpTimeoutMs);
    return request;
}

QList<QNetworkCookie> AllCookies() {
    return cookieStore().all();
}

void SetAllCookies(const QList<QNetworkCookie>& cookies) {
    cookieStore().setAll(cookies);
}

// The application thread's manager is the library's, as that thread (the
// window's) outlives the plug-in's users; every other thread's ends with it.
QNetworkAccessManager* GetNetworkManager() {
    // Without an application object the calling thread counts as any other and gets a thread-local
    // manager. The pointer is for this thread only, as Qt ties a manager to the thread it was made
    // in.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread()) {
        static const std::unique_ptr<QNetworkAccessManager> window = makeManager();
        return window.get();
    }
    static thread_local const std::unique_ptr<QNetworkAccessManager> own = makeManager();
    return own.get();
}

void SetHttpTimeout(int milliseconds) {
    httpTimeoutMs = milliseconds;
}

void WaitForReply(QNetworkReply& reply, const CancelCheck& cancelled) {
    QEventLoop loop;
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The task's cancel sets a flag only: it is looked at a few times a second.
    QTimer check;
    if (cancelled) {
        // Both references stay valid, as the timer is local and ends with this call. With 50 ms
        // between looks, a flag set after 120 ms is seen at about 150 ms; abort then emits
        // finished, which ends the loop.
        QObject::connect(&check, &QTimer::timeout, &reply, [&reply, &cancelled] {
            if (cancelled()) reply.abort();
        });
        check.start(cancelCheckMs);
    }
    // A reply that finished earlier does not emit the signal again, and the loop would never end.
    if (!reply.isFinished()) loop.exec();
}

bool HttpGet(const QString& base, const QString& path, const RequestDecorator& decorator,
             const BodyHandler& handler) {
    return send(Method::Get, base, path, {}, decorator, handler);
}

bool HttpGetJson(const QString& base, const QString& path, const RequestDecorator& decorator,
                 QJsonObject& target, QString* error, const CancelCheck& cancelled) {
    // The target changes only after a successful parse; on failure it keeps its old content.
    const auto parse = [&target, error](const QByteArray& body) {
        QJsonDocument document;
        if (!parseJson(body, document, error)) return false;
        target = document.object();
        return true;
    };
    return send(Method::Get, base, path, {}, decorator, parse, error, cancelled);
}

bool HttpGetJsonArray(const QString& base, const QString& path, const RequestDecorator& decorator,
                      QJsonArray& target) {
    return HttpGet(base, path, decorator, [&target](const QByteArray& body) {
        QJsonDocument document;
        if (!parseJson(body, document)) return false;
        target = document.array();
        return true;
    });
}

bool HttpPostJson(const QString& base, const QString& path, const QByteArray& body,
                  const RequestDecorator& decorator, const BodyHandler& handler) {
    return send(Method::Post, base, path, body, decorator, handler);
}

bool HttpPutJson(const QString& base, const QString& path, const QByteArray& body,
                 const RequestDecorator& decorator, const BodyHandler& handler) {
    return send(Method::Put, base, path, body, decorator, handler);
}

bool AcceptAnyBody(const QByteArray&) {
    return true;
}

}  // namespace HalvoPlugin
