/*
 * Talks to the cloud project service over HTTP and makes each request look synchronous. Most
 * operations fill encoded values into a path and hand it to call, which goes through get or post
 * to exchange, waits in awaitReply, parses the JSON and checks "code" and "data" as the operation
 * demands. uploadVxm instead chains getUploadUrl and uploadFile. The server address and token are
 * process-wide and come from init, which has to run first; the failure text belongs to the calling
 * thread.
 */
#include "framework/editorshared/VXMApi.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <memory>

#include "framework/editorshared/ReadJsonFile.h"

namespace EditorShared {

namespace {

// Returned by reference so that init can assign to it. No lock guards it or the token, hence the
// rule that init must not overlap with requests.
QString& serverAddress() {
    static QString value;
    return value;
}

QString& accessToken() {
    static QString value;
    return value;
}

// Atomic because it may be changed while other threads wait for answers; awaitReply copies it at
// its start, so a change applies to waits that begin later.
std::atomic<int> transferTimeoutMs{30000};

// A placeholder value of a path or query: every byte but the unreserved
// characters percent-encoded, so that no value adds a parameter or a path step.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// Plain joining: the path brings its leading "/", so an address ending in "/base" and a path
// "/v1.0/x" give "/base/v1.0/x".
QString requestUrl(const QString& pathAndQuery) { return serverAddress() + pathAndQuery; }

// The URL as the log may show it: the server address's path (which may carry
// a session key) and the query (the token, signatures) left out.
QString shownUrl(const QUrl& url) {
    // What remains is scheme, host and port.
    const QString origin = url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveUserInfo |
                                        QUrl::RemoveFragment)
                               .toString();
    QString path = url.path();
    // With a server address whose path is "/key1", a request path "/key1/v1.0/x" is shown as
    // "/v1.0/x". A URL that does not begin with the server address, such as an upload address on
    // another host, keeps its path.
    const QString prefix = QUrl(serverAddress()).path();
    if (url.toString().startsWith(serverAddress()) && path.startsWith(prefix)) path = path.mid(prefix.size());
    return origin + path;
}

// A reason as Qt words it, with the request URL shown as above and the token masked.
QString withoutSecrets(QString text, const QUrl& url) {
    const QString shown = shownUrl(url);
    // An error text may hold the URL in a decoded, a fully encoded or a display form, so each of
    // them is replaced.
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()})
        text.replace(form, shown);
    // An empty token is skipped because QString::replace would match an empty string at every
    // position.
    if (!accessToken().isEmpty()) text.replace(accessToken(), QStringLiteral("***"));
    return text;
}

// Runs the event loop until the reply has finished; false, with the reason, on
// a network error or when nothing moved for the transfer time-out.
bool awaitReply(QNetworkReply& reply, QString& error) {
    const int timeout = transferTimeoutMs;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The flag is set before abort, since abort finishes the reply, which ends the loop, and
    // leaves a cancel error that would otherwise look like a network failure.
    QObject::connect(&idle, &QTimer::timeout, &reply, [&] {
        timedOut = true;
        reply.abort();
    });
    // Each progress report restarts the timer, so the limit applies to silence and not to the
    // whole transfer: at 30000 ms, an upload that reports every 20 seconds can run for many
    // minutes.
    QObject::connect(&reply, &QNetworkReply::uploadProgress, &idle, [&] { idle.start(timeout); });
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &idle, [&] { idle.start(timeout); });
    idle.start(timeout);
    // A reply that has already finished emits no further signal, and the loop would then never
    // quit.
    if (!reply.isFinished()) loop.exec();
    if (timedOut) {
        error = QStringLiteral("no transfer for %1 ms: %2").arg(timeout).arg(shownUrl(reply.url()));
        return false;
    }
    // Qt also reports HTTP error statuses such as 404 or 500 here, so the JSON body of such an
    // answer is not read.
    if (reply.error() != QNetworkReply::NoError) {
        error = withoutSecrets(reply.errorString(), reply.url());
        return false;
    }
    return true;
}

// The json flag affects nothing but the content type; call passes true for its POSTs and false for
// its GETs.
QNetworkRequest requestFor(const QString& url, bool json) {
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, json ? QStringLiteral("application/json")
                                                              : QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

// Sends a GET (body null) or POST and reads the answer as a JSON document.
bool exchange(QJsonObject& reply, QString& error, const QString& url, const QByteArray* body, bool json) {
    // Declared before the reply so that it is destroyed after it. The manager is the reply's
    // parent and would delete it first in the other order, leaving the unique_ptr to delete it
    // again.
    QNetworkAccessManager manager;
    const QNetworkRequest request = requestFor(url, json);
    // The pointer decides the method: a null body means GET, while an empty byte array is still a
    // POST.
    std::unique_ptr<QNetworkReply> answer(body ? manager.post(request, *body) : manager.get(request));
    if (!awaitReply(*answer, error)) {
        qWarning().noquote() << error;
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer->readAll(), &parseError);
    if (document.isNull()) {
        error = QStringLiteral("parse json failed:") + parseError.errorString();
        qWarning().noquote() << error;
        return false;
    }
    // A top-level array becomes an empty object here, which then fails whichever check call makes.
    reply = document.object();
    return true;
}

// Each thread's own: a task's failure is not another thread's.
QString& threadFailure() {
    thread_local QString failure;
    return failure;
}

// The code must be a JSON number: toInt gives 0 for the text "200".
bool codeIs200(const QJsonObject& reply) { return reply.contains("code") && reply.value("code").toInt() == 200; }

QByteArray bodyOf(const QJsonDocument& document) { return document.toJson(); }

}  // namespace

void VXMApi::init(const QString& address, const QString& token) {
    serverAddress() = address;
    accessToken() = token;
}

void VXMApi::setTransferTimeout(int milliseconds) { transferTimeoutMs = milliseconds; }

bool VXMApi::get(QJsonObject& reply, QString& error, const QString& url, bool json) {
    return exchange(reply, error, url, nullptr, json);
}

bool VXMApi::post(QJsonObject& reply, QString& error, const QString& url, const QByteArray& body, bool json) {
    return exchange(reply, error, url, &body, json);
}

QString VXMApi::lastFailure() { return threadFailure(); }

bool VXMApi::call(const Operation& operation, QJsonObject& reply, const QString& pathAndQuery,
                  const QByteArray* body) {
    QString error;
    QString& failure = threadFailure();
    // Cleared before the request, so that after a success lastFailure does not return the reason
    // of an earlier call.
    failure.clear();
    const QString url = requestUrl(pathAndQuery);
    if (!(body ? post(reply, error, url, *body, true) : get(reply, error, url, false))) {
        failure = QString::fromUtf8(operation.failed) + error;
        qDebug().noquote() << failure;
        return false;
    }
    // Each check switches off the test it does not need. An answer with code 500 and a "data"
    // passes Data but fails Code and CodeAndData; one with code 200 and no "data" passes Code
    // alone.
    const bool codeOk = operation.check == Operation::Data || codeIs200(reply);
    const bool dataOk = operation.check == Operation::Code || reply.contains("data");
    if (!codeOk || !dataOk) {
        qDebug().noquote() << QString::fromUtf8(operation.refused);
        // The service's own "msg", when it has one, follows the operation's text after a space.
        // The reply already holds the refused answer at this point, so the operations pass a local
        // object and copy from it only after success.
        const QString message = reply.value("msg").toString();
        failure = QString::fromUtf8(operation.refused) + (message.isEmpty() ? QString() : QLatin1Char(' ') + message);
        return false;
    }
    return true;
}

bool VXMApi::GetWebConsoleUrl(QString& url) {
    static const Operation operation{"GetWebConsoleUrl faild:", "GetWebConsoleUrl error:", Operation::CodeAndData};
    QJsonObject reply;
    if (!call(operation, reply,
              QStringLiteral("/v1.0/service/bp/project/dashboardLoginUrl?&access_token=%1").arg(encoded(accessToken())),
              nullptr))
        return false;
    // A "data" that is no text gives "", and the call still returns true.
    url = reply.value("data").toString();
    return true;
}

bool VXMApi::GetWebProjUrl(const QString& projectId, QString& url) {
    static const Operation operation{"GetWebProjUrl faild:", "GetWebProjUrl error:", Operation::CodeAndData};
    QJsonObject reply;
    // Both values go in through a single arg call. Encoded text can contain "%2F", and a second,
    // chained arg call would take its "%2" for a marker and break the URL.
    if (!call(operation, reply,
              QStringLiteral("/v1.0/service/bp/project/webPreviewUrl?&access_token=%1&projectId=%2")
                  .arg(encoded(accessToken()), encoded(projectId)),
              nullptr))
        return false;
    url = reply.value("data").toString();
    return true;
}

// A POST with id and name in the JSON body, while the token stays in the query. Code 200 is enough
// for success, as nothing is read from the answer.
bool VXMApi::SetProjNameToService(const QString& id, const QString& name) {
    static const Operation operation{"SetProjNameToService faild:", "SetProjNameToService error:", Operation::Code};
    const QByteArray body = bodyOf(QJsonDocument(QJsonObject{{"id", id}, {"name", name}}));
    QJsonObject reply;
    return call(operation, reply,
                QStringLiteral("/v1.0/service/bp/project/setProjectName?&access_token=%1").arg(encoded(accessToken())),
                &body);
}

// Here the id is a step of the path and not a parameter; encoding turns a "/" in it into "%2F", so
// it stays one step.
bool VXMApi::delVxmConvert(const QString& id) {
    static const Operation operation{"delVxmConvert faild:", "delVxmConvert error:", Operation::Code};
    QJsonObject reply;
    // "rf//vxm" with two slashes is the service's path as it is known.
    return call(operation, reply,
                QStringLiteral("/v1.0/service/rf//vxm/cancel/%1?&access_token=%2").arg(encoded(id), encoded(accessToken())),
                nullptr);
}

namespace {

// The answer's "data" as the list when it is there.
void takeList(const QJsonObject& reply, QJsonArray& list) {
    // Without "data" the caller's list keeps what it held, whereas a "data" that is no array
    // empties it. The operations using this check the code alone, so a successful call can leave
    // the list untouched.
    if (reply.contains("data")) list = reply.value("data").toArray();
}

}  // namespace

bool VXMApi::getConvertFailedList(const QString& projectId, QJsonArray& list) {
    static const Operation operation{"getConvertFailedList faild:", "getConvertFailedList error:", Operation::Code};
    QJsonObject reply;
    if (!call(operation, reply,
              QStringLiteral("/v1.0/service/rf/vxm/trans/bim/failList?&access_token=%1&projectId=%2")
                  .arg(encoded(accessToken()), encoded(projectId)),
              nullptr))
        return false;
    takeList(reply, list);
    return true;
}

// Works like getConvertFailedList on another path. Its log and failure texts carry the name
// getVxmStatusOfBimProj, which is the one to search for.
bool VXMApi::getConvertVxmInfoBimProj(const QString& projectId, QJsonArray& list) {
    static const Operation operation{"getVxmStatusOfBimProj faild:", "getVxmStatusOfBimProj error:", Operation::Code};
    QJsonObject reply;
    if (!call(operation, reply,
              QStringLiteral("/v1.0/service/rf/vxm/trans/bim?&access_token=%1&projectId=%2")
                  .arg(encoded(accessToken()), encoded(projectId)),
              nullptr))
        return false;
    takeList(reply, list);
    return true;
}

bool VXMApi::getVxmConvertProcess(const QString& id, double& progress) {
    static const Operation operation{"getVxmConvertProcess faild:", "getVxmConvertProcess not contains data:",
                                     Operation::Data};
    QJsonObject reply;
    if (!call(operation, reply,
              QStringLiteral("/v1.0/service/rf/vxm/progress?&access_token=%1&id=%2")
                  .arg(encoded(accessToken()), encoded(id)),
              nullptr))
        return false;
    // A "data" of 42 gives 42.0, while 42.5 or the text "42" gives 0.
    progress = reply.value("data").toInt();
    return true;
}

bool VXMApi::getVxmInfoByBimProj(const QString& bimProjectId, QJsonArray& list) {
    static const Operation operation{"getVxmInfoByBimProj faild:", "getVxmInfoByBimProj error:", Operation::Code};
    // The service takes a list of ids, so the single id is sent as an array of one.
    const QByteArray body = bodyOf(QJsonDocument(QJsonArray{bimProjectId}));
    QJsonObject reply;
    if (!call(operation, reply,
              QStringLiteral("/v1.0/service/bp/project/findVxmVoByBimIds?&access_token=%1").arg(encoded(accessToken())),
              &body))
        return false;
    takeList(reply, list);
    return true;
}

bool VXMApi::vxmSave(QJsonObject& record, QString& id) {
    static const Operation operation{"vxm/save faild:", "vxm/save error not contains data!", Operation::Data};
    const QByteArray body = bodyOf(QJsonDocument(record));
    QJsonObject reply;
    if (!call(operation, reply,
              QStringLiteral("/v1.0/service/rf/vxm/save?&access_token=%1").arg(encoded(accessToken())), &body))
        return false;
    // A "data" without a text "id" sets id to "" and still counts as success.
    id = reply.value("data").toObject().value("id").toString();
    return true;
}

// Calls get directly instead of call, so that the reason goes back through error and the thread's
// failure text is not touched. The markers are numbered by argument and not by place: %3 is the
// md5 and %4 the server path.
bool VXMApi::getUploadUrl(QJsonObject& info, QString& error, const QString& projectId, const QString& serverPath,
                          const QString& md5) {
    QJsonObject reply;
    const QString url = requestUrl(
        QStringLiteral("/v1.0/service/rf/vxm/upload/url?&access_token=%1&projectId=%2&md5=%3&path=%4")
            .arg(encoded(accessToken()), encoded(projectId), encoded(md5), encoded(serverPath)));
    if (!get(reply, error, url, false)) return false;
    // The code is checked before "data", so that a refusal is reported with the service's "msg"
    // and not as a missing field.
    if (!codeIs200(reply)) {
        error = reply.value("msg").toString();
        return false;
    }
    if (!reply.contains("data")) {
        error = QStringLiteral("response缺少data");
        return false;
    }
    info = reply.value("data").toObject();
    return true;
}

bool VXMApi::uploadFile(QString& error, const QJsonObject& info, const QByteArray& data) {
    // A missing "uploadUrl" gives an empty URL, whose empty scheme is refused below. QUrl
    // lower-cases schemes, so "HTTPS" passes.
    const QUrl target(info.value("uploadUrl").toString());
    // The address comes from the service's answer: no other scheme (a file
    // URL would write a local file).
    if (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")) {
        error = QStringLiteral("upload address is no http or https URL");
        return false;
    }
    // Built without requestFor, which would add a content type of its own beside the headers the
    // service listed.
    QNetworkRequest request(target);
    for (const QJsonValue& header : info.value("headers").toArray()) {
        const QJsonObject entry = header.toObject();
        request.setRawHeader(entry.value("name").toString().toUtf8(), entry.value("value").toString().toUtf8());
    }
    // Must outlive the reply, as in exchange.
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply(manager.put(request, data));
    // The body of the answer is not read: a transfer without a network or HTTP error counts as
    // success.
    return awaitReply(*reply, error);
}

// Reads the file once and uses the same bytes for the hash and the upload, so md5 describes
// exactly what was sent even if the file changes meanwhile. The hash has to come first because the
// request for the upload address carries it. The whole file is held in memory until the upload
// ends.
bool VXMApi::uploadVxm(const QString& filePath, const QString& projectId, const QString& serverPath, QString& md5) {
    QByteArray content;
    if (!ReadWholeFile(filePath, content)) return false;
    md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    QJsonObject info;
    QString error;
    if (!getUploadUrl(info, error, projectId, serverPath, md5)) {
        qWarning().noquote() << "getUploadUrl error" << error;
        return false;
    }
    if (!uploadFile(error, info, content)) {
        qWarning().noquote() << "uploadFile error" << error;
        return false;
    }
    return true;
}

}  // namespace EditorShared
