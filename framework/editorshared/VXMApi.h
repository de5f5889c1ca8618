#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace EditorShared {

// Synchronous client of the cloud project service. Every call sends one
// request to the server address with the access token in the query and waits
// for the answer in a local event loop (the thread's other events, user input
// among them, keep running meanwhile); it returns whether it succeeded and
// hands its results back through its reference parameters, which a failure
// leaves unchanged. A request that transfers nothing for the transfer time-out
// fails. Reasons go to the log, without the token or the server address's path.
class VXMApi : public QObject {
    Q_OBJECT

public:
    // Replaces the server address (scheme, host and port, and any path prefix,
    // without a final "/") and the access token of every later request; must
    // not race with requests.
    static void init(const QString& serverAddress, const QString& accessToken);
    // Milliseconds a request may go without any transfer before it fails
    // (30000 at start).
    static void setTransferTimeout(int milliseconds);

    static bool GetWebConsoleUrl(QString& url);
    static bool GetWebProjUrl(const QString& projectId, QString& url);
    static bool SetProjNameToService(const QString& id, const QString& name);
    static bool delVxmConvert(const QString& id);
    static bool getConvertFailedList(const QString& projectId, QJsonArray& list);
    static bool getConvertVxmInfoBimProj(const QString& projectId, QJsonArray& list);
    // The answer's "code" is not read: any answer with "data" succeeds, and a
    // data that is no whole number reads as 0.
    static bool getVxmConvertProcess(const QString& id, double& progress);
    static bool getVxmInfoByBimProj(const QString& bimProjectId, QJsonArray& list);
    // The record goes unchanged; id is "data"."id". "code" is not read.
    static bool vxmSave(QJsonObject& record, QString& id);
    // Sends the file to the upload address the service gives for the project
    // and server path; md5 (lower-case hex) is set once the file has been read,
    // also when the upload then fails. The caller records it with vxmSave.
    static bool uploadVxm(const QString& filePath, const QString& projectId, const QString& serverPath,
                          QString& md5);
    // Why this thread's last call to the service failed, as logged; empty
    // after one that succeeded.
    static QString lastFailure();

protected:
    // One request to a full URL; reply is the answer's top-level object (empty
    // for an array). False with the reason on a network error, a time-out or
    // an answer that is no JSON document.
    static bool get(QJsonObject& reply, QString& error, const QString& url, bool json);
    static bool post(QJsonObject& reply, QString& error, const QString& url, const QByteArray& body, bool json);
    // info = the answer's "data": {"uploadUrl", "headers": [{"name", "value"}]};
    // on a code other than 200, error = its "msg".
    static bool getUploadUrl(QJsonObject& info, QString& error, const QString& projectId, const QString& serverPath,
                             const QString& md5);
    // PUTs data to info's "uploadUrl" (http or https only) with exactly its headers.
    static bool uploadFile(QString& error, const QJsonObject& info, const QByteArray& data);

private:
    // What an operation requires of the answer, and its two log texts.
    struct Operation {
        enum Check { Code, Data, CodeAndData };
        const char* failed;   // the request failed (its reason follows)
        const char* refused;  // the answer fails the check
        Check check;
    };
    // A GET (body null) or POST of the path and query on the server address.
    static bool call(const Operation& operation, QJsonObject& reply, const QString& pathAndQuery,
                     const QByteArray* body);
};

}  // namespace EditorShared
