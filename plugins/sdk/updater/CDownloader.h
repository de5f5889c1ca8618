#pragma once

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;

// Downloads one file at a time, appending each chunk to the file as it
// arrives; a resumed download asks only for the bytes after those on disk.
class CDownloader : public QObject {
    Q_OBJECT

public:
    explicit CDownloader(QNetworkAccessManager* manager, QObject* parent = nullptr);

    // False, with "download already exist: <path>", while a download runs.
    bool download(const QString& url, const QString& filePath, qint64 bytesTotal, QString& error,
                  bool resume);

signals:
    void downloadStarted(QString filePath, qint64 bytesTotal);
    void downloadFinished(QString filePath);
    void downloadProgress(QString filePath, qint64 bytesReceived, qint64 bytesTotal);
    void downloadError(QString filePath, QString errorString);

private slots:
    void onReadyRead();
    void onFinished();
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onError(QNetworkReply::NetworkError code);

private:
    QNetworkReply* takeReply();
    bool acceptsBody() const;

    QNetworkAccessManager* m_pManager;  // not owned
    qint64 m_currentSize = 0;
    qint64 m_lastReceived = 0;
    qint64 m_totalSize = 0;
    QPointer<QNetworkReply> m_pReply;
    QString m_filePath;
};
