/*
 * Fetches a URL into a file on disk, with the running reply as the mark of being busy. download()
 * sends the request and connects the reply; arriving chunks are appended to the file, while
 * progress adds the bytes received to the size found at the start. A transfer ends in onFinished
 * or onError, and both detach the reply through takeReply before they report, so one transfer
 * reports one end.
 */
#include "plugins/sdk/updater/CDownloader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

CDownloader::CDownloader(QNetworkAccessManager* manager, QObject* parent)
    : QObject(parent), m_pManager(manager) {}

bool CDownloader::download(const QString& url, const QString& filePath, qint64 bytesTotal, QString& error,
                           bool resume) {
    if (m_pReply) {
        error = QStringLiteral("download already exist: %1").arg(filePath);
        return false;
    }
    emit downloadStarted(filePath, bytesTotal);
    const QFileInfo file(filePath);
    // Progress starts from what is on disk, and a resume asks from the same offset: 1000 bytes
    // there give "bytes=1000-", a missing file gives "bytes=0-".
    m_currentSize = file.exists() ? file.size() : 0;
    m_filePath = filePath;
    m_totalSize = bytesTotal;
    QDir().mkpath(file.absolutePath());
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_lastReceived = 0;
    if (resume) request.setRawHeader("Range", QByteArray("bytes=") + QByteArray::number(m_currentSize) + '-');
    m_pReply = m_pManager->get(request);
    connect(m_pReply, &QNetworkReply::finished, this, &CDownloader::onFinished);
    connect(m_pReply, &QNetworkReply::readyRead, this, &CDownloader::onReadyRead);
    connect(m_pReply, &QNetworkReply::downloadProgress, this, &CDownloader::onDownloadProgress);
    connect(m_pReply, &QNetworkReply::errorOccurred, this, &CDownloader::onError);
    return true;
}

// An error page (such as a 404 or a 416 of a range past the end) is no part
// of the file.
bool CDownloader::acceptsBody() const {
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Zero means the reply carries no HTTP status. 206, the answer to a range request, lies within
    // the accepted span.
    return status == 0 || (status >= 200 && status < 300);
}

void CDownloader::onReadyRead() {
    if (!m_pReply || !acceptsBody()) return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(m_pReply->readAll());
}

void CDownloader::onDownloadProgress(qint64 bytesReceived, qint64) {
    // The reply counts from its own start, so only the growth is added: with 1000 bytes on disk,
    // reports of 300 and then 500 give 1300 and 1500.
    m_currentSize += bytesReceived - m_lastReceived;
    m_lastReceived = bytesReceived;
    emit downloadProgress(m_filePath, m_currentSize, m_totalSize);
}

void CDownloader::onFinished() {
    if (!m_pReply) return;
    QNetworkReply* reply = takeReply();
    qWarning() << "request finished with code"
               << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Deferred, because this slot runs inside a signal of the reply and the lines below still read
    // it.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        emit downloadError(m_filePath, reply->errorString());
    else
        emit downloadFinished(m_filePath);
}

// Deleting the failed reply ends its transfer; it reports nothing more.
void CDownloader::onError(QNetworkReply::NetworkError) {
    if (!m_pReply) return;
    QNetworkReply* reply = takeReply();
    const QString error = reply->errorString();
    reply->deleteLater();
    emit downloadError(m_filePath, error);
}

// The downloader is idle again before it reports, so a handler may start the next download.
QNetworkReply* CDownloader::takeReply() {
    QNetworkReply* reply = m_pReply;
    m_pReply = nullptr;
    // Qt follows errorOccurred with finished. Were the old reply still connected after a handler
    // had started the next download, that late signal would make onFinished take the new reply.
    reply->disconnect(this);
    return reply;
}
