#pragma once

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>

namespace BIZHUB {

class IDownloadObserver;

// One download into a file. The bytes go to "<file>.part" and take the file's
// name only once complete, so a failed download leaves no partial file under
// it. A connection lost half way is resumed with a ranged GET from the bytes
// already there (a server that ignores the range restarts from zero); a file
// that does not come to the size the server announced is fetched again from
// zero. An HTTP error, a write error or a stalled transfer ends it with a
// reason. The helper deletes itself once it has ended.
class CDownloadHelper : public QObject {
    Q_OBJECT

public:
    CDownloadHelper(const QString& url, const QString& filePath, IDownloadObserver* observer);
    void Start();

private slots:
    void OnDownloadProgress(qint64 received, qint64 announced);
    void OnReadyRead();
    void OnFinished();

private:
    void Request();
    void Fail(const QString& reason);
    void End();

    QString m_filePath;
    QString m_url;
    IDownloadObserver* m_observer;
    QNetworkAccessManager m_network;
    QNetworkReply* m_reply = nullptr;
    QFile m_part;
    // Bytes in the part file when the running request started.
    qint64 m_offset = 0;
    qint64 m_total = 0;
    double m_dbPercent = 0;
    int m_resumes = 0;
    bool m_ended = false;
};

}  // namespace BIZHUB
