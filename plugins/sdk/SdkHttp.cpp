#include "plugins/sdk/SdkHttp.h"

#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <atomic>
#include <memory>

#include "plugins/sdk/updater/NetErrorText.h"

namespace HalvoPlugin {

namespace {

std::atomic<int> httpTimeoutMs{30000};

// The shared manager and jar live until the library is unloaded; the jar is
// the manager's child once attached.
struct SharedNetwork {
    SharedNetwork() : jar(new CCookiesJar), manager(new QNetworkAccessManager) {}
    ~SharedNetwork() {
        const bool attached = jar->parent() == manager;
        delete manager;
        if (!attached) delete jar;
    }
    CCookiesJar* jar;
    QNetworkAccessManager* manager;
};

SharedNetwork& sharedNetwork() {
    static SharedNetwork network;
    return network;
}

enum class Method { Get, Post, Put };

bool send(Method method, const QString& base, const QString& path, const QByteArray& body,
          const RequestDecorator& decorator, const BodyHandler& handler, QString* error = nullptr) {
    QNetworkRequest request = MakeDefaultRequest();
    request.setUrl(QUrl(base + path));
    if (method != Method::Get) request.setRawHeader("Content-Type", "application/json");
    if (decorator) decorator(request);
    QNetworkAccessManager* manager = GetNetworkManager();
    std::unique_ptr<QNetworkReply> reply(method == Method::Get    ? manager->get(request)
                                         : method == Method::Post ? manager->post(request, body)
                                                                  : manager->put(request, body));
    WaitForReply(*reply);
    if (reply->error() != QNetworkReply::NoError) {
        const QString text = LoggedErrorText(*reply, path);
        qWarning().noquote() << text;
        if (error) *error = text;
        return false;
    }
    return handler ? handler(reply->readAll()) : false;
}

bool parseJson(const QByteArray& body, QJsonDocument& document, QString* error = nullptr) {
    QJsonParseError parsing;
    document = QJsonDocument::fromJson(body, &parsing);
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
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(httpTimeoutMs);
    return request;
}

CCookiesJar* GetCookiesJar() {
    return sharedNetwork().jar;
}

QNetworkAccessManager* GetNetworkManager() {
    SharedNetwork& network = sharedNetwork();
    if (QThread::currentThread() != network.manager->thread()) {
        static thread_local std::unique_ptr<QNetworkAccessManager> own;
        if (!own) own = std::make_unique<QNetworkAccessManager>();
        return own.get();
    }
    network.manager->setCookieJar(network.jar);
    return network.manager;
}

void SetHttpTimeout(int milliseconds) {
    httpTimeoutMs = milliseconds;
}

void WaitForReply(QNetworkReply& reply) {
    QEventLoop loop;
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply.isFinished()) loop.exec();
}

bool HttpGet(const QString& base, const QString& path, const RequestDecorator& decorator,
             const BodyHandler& handler) {
    return send(Method::Get, base, path, {}, decorator, handler);
}

bool HttpGetJson(const QString& base, const QString& path, const RequestDecorator& decorator,
                 QJsonObject& target, QString* error) {
    const auto parse = [&target, error](const QByteArray& body) {
        QJsonDocument document;
        if (!parseJson(body, document, error)) return false;
        target = document.object();
        return true;
    };
    return send(Method::Get, base, path, {}, decorator, parse, error);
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
