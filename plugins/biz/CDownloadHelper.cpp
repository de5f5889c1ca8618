/*
 * Runs one HTTP request at a time into a part file and reports to an observer. Start opens the
 * file and calls Request; the signals of the reply then drive the three slots, and OnFinished
 * either calls Request again or settles the result. Success and failure both pass through End,
 * which sets m_ended so that later signals are ignored.
 */
#include "plugins/biz/CDownloadHelper.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QVariant>

#include "plugins/biz/IBizUtil.h"

namespace BIZHUB {

namespace {

// Resumes after a lost connection and restarts after a wrong size share this limit, so one
// download sends at most six requests, the first included.
constexpr int kMaxResumes = 5;
constexpr int kStallTimeoutMs = 30000;

bool ConnectionLost(QNetworkReply::NetworkError error) {
    return error == QNetworkReply::RemoteHostClosedError ||
           error == QNetworkReply::TemporaryNetworkFailureError ||
           error == QNetworkReply::NetworkSessionFailedError || error == QNetworkReply::UnknownNetworkError;
}

}  // namespace

CDownloadHelper::CDownloadHelper(const QString& url, const QString& filePath, IDownloadObserver* observer)
    : m_filePath(filePath), m_url(url), m_observer(observer), m_network(this), m_part(filePath + ".part") {}

void CDownloadHelper::Start() {
    if (m_observer) m_observer->OnDownloadProgress(m_filePath, m_dbPercent);
    if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail(QStringLiteral("cannot write %1: %2").arg(m_part.fileName(), m_part.errorString()));
        return;
    }
    Request();
}

void CDownloadHelper::Request() {
    // What is already in the file decides the range: an empty file asks for "bytes=0-", and 1000
    // bytes there ask for "bytes=1000-", the first byte still missing.
    m_offset = m_part.size();
    QNetworkRequest request{QUrl(m_url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    request.setRawHeader("Range", QByteArrayLiteral("bytes=%1-").replace("%1", QByteArray::number(m_offset)));
    // Qt aborts a transfer that stalls this long with an error ConnectionLost does not list, so a
    // stall fails instead of resuming.
    request.setTransferTimeout(kStallTimeoutMs);
    m_reply = m_network.get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &CDownloadHelper::OnDownloadProgress);
    connect(m_reply, &QNetworkReply::readyRead, this, &CDownloadHelper::OnReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &CDownloadHelper::OnFinished);
}

void CDownloadHelper::OnDownloadProgress(qint64 received, qint64 announced) {
    if (m_ended) return;
    // The announced size is that of this answer only. With 1000 bytes there and 3000 announced the
    // total is 4000, and 500 received give 1500 / 4000 = 0.375. An unknown size comes as -1 and
    // makes a first request report -1.0.
    m_total = m_offset + announced;
    m_dbPercent = m_total > 0 ? double(m_offset + received) / double(m_total) : -1.0;
    if (m_observer) m_observer->OnDownloadProgress(m_filePath, m_dbPercent);
}

void CDownloadHelper::OnReadyRead() {
    if (m_ended) return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body of such an answer must not get into the part file; OnFinished reports the status.
    if (status >= 300) return;
    // A server that ignores the range sends the whole file again.
    if (status == 200 && m_offset > 0 && m_part.pos() == m_offset) {
        m_part.resize(0);
        m_part.seek(0);
        // With the offset at zero, later chunks of the same answer cannot empty the file again.
        m_offset = 0;
    }
    const QByteArray bytes = m_reply->readAll();
    // write may only fill a buffer; the flush makes a full disk show up here.
    if (m_part.write(bytes) != bytes.size() || !m_part.flush())
        Fail(QStringLiteral("cannot write %1: %2").arg(m_part.fileName(), m_part.errorString()));
}

void CDownloadHelper::OnFinished() {
    if (m_ended) return;
    QNetworkReply* reply = m_reply;
    // Cleared so that End does not abort a reply that has already finished.
    m_reply = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    // Tested before the network error, so that the reason names the HTTP status.
    if (status >= 300) {
        Fail(QStringLiteral("%1: HTTP %2 %3")
                 .arg(m_url)
                 .arg(status)
                 .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return;
    }
    if (error != QNetworkReply::NoError) {
        if (ConnectionLost(error) && m_resumes++ < kMaxResumes) {
            Request();
            return;
        }
        Fail(QStringLiteral("%1: %2").arg(m_url, reply->errorString()));
        return;
    }
    // The network layer may send a request again on a new connection after
    // part of the first answer arrived, which then comes twice: only a file
    // of the announced size is whole.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A 206 answer announces only the rest, so the bytes already there are added; a 200 answer
    // announces the whole file.
    const qint64 expected = (status == 206 ? m_offset : 0) + length.toLongLong();
    if (length.isValid() && m_part.size() != expected) {
        if (m_resumes++ < kMaxResumes) {
            m_part.resize(0);
            m_part.seek(0);
            Request();
            return;
        }
        Fail(QStringLiteral("%1: %2 bytes arrived where %3 were announced").arg(m_url).arg(m_part.size()).arg(expected));
        return;
    }
    // End deletes the part file only while it is open, so closing it here keeps it for the rename.
    m_part.close();
    // QFile::rename does not overwrite an existing file.
    QFile::remove(m_filePath);
    if (!m_part.rename(m_filePath)) {
        Fail(QStringLiteral("cannot write %1: %2").arg(m_filePath, m_part.errorString()));
        return;
    }
    m_dbPercent = 1.0;
    if (m_observer) {
        m_observer->OnDownloadProgress(m_filePath, m_dbPercent);
        m_observer->OnDownloadFinished(m_filePath);
    }
    End();
}

void CDownloadHelper::Fail(const QString& reason) {
    if (m_ended) return;
    qDebug().noquote() << "download failed: " + reason;
    // Copied because End clears the member, and the observer is told only after the cleanup.
    IDownloadObserver* observer = m_observer;
    End();
    if (observer) observer->OnDownloadError(m_filePath, reason);
}

void CDownloadHelper::End() {
    m_ended = true;
    m_observer = nullptr;
    if (m_reply) {
        // abort can emit finished at once, which would call back into this object.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply = nullptr;
    }
    if (m_part.isOpen()) {
        m_part.close();
        m_part.remove();
    }
    deleteLater();
}

}  // namespace BIZHUB
