/*
 * Takes jobs through two first-in, first-out queues: AddRepackage puts one in the first, a good
 * repackage report moves it to the second, and the upload report ends it. Work crosses to the
 * worker threads by queued signals and the reports come back the same way, so the queues and
 * running ids are touched only on the manager's own thread and need no lock. Each change to a
 * queue ends by trying to start its next head.
 */
#include "plugins/home/CVxmUploadMgr.h"

#include <QDir>

#include <algorithm>

namespace HalvoEditor {

// The workers take the work root from m_workRoot, so that member must stay declared before them.
// They get no parent, because moveToThread refuses an object that has one.
CVxmUploadMgr::CVxmUploadMgr(const QString& appDir)
    : m_workRoot(appDir + "/vxmUpload"), m_repackageWorker(m_workRoot), m_uploadWorker(m_workRoot) {
    QDir().mkpath(m_workRoot);
    connect(this, &CVxmUploadMgr::sigStartRepackage, &m_repackageWorker,
            &CVxmRepackageWorker::OnStartRepackage);
    connect(&m_repackageWorker, &CVxmRepackageWorker::sigRepackageFinished, this,
            &CVxmUploadMgr::OnRepackageFinished);
    m_repackageWorker.moveToThread(&m_repackageThread);
    m_repackageThread.start();
    connect(this, &CVxmUploadMgr::sigStartUpload, &m_uploadWorker, &CVxmUploadWorker::OnStartUpload);
    connect(&m_uploadWorker, &CVxmUploadWorker::sigUploadFinished, this, &CVxmUploadMgr::OnUploadFinished);
    m_uploadWorker.moveToThread(&m_uploadThread);
    m_uploadThread.start();
}

CVxmUploadMgr::~CVxmUploadMgr() {
    // The cancel comes first because quit only takes effect once the running slot returns, and
    // wait blocks until then. Both threads must have ended before the members are destroyed and
    // before the work root is emptied under them.
    m_uploadWorker.Cancel(m_uploadRunning);
    m_uploadThread.quit();
    m_uploadThread.wait();
    m_repackageThread.quit();
    m_repackageThread.wait();
    QDir(m_workRoot).removeRecursively();
    QDir().mkpath(m_workRoot);
}

void CVxmUploadMgr::AddRepackage(const TVxmUploadInfo& info) {
    m_repackageQueue.append(info);
    emit sigSortChanged(true, false);
    StartNextRepackage();
}

void CVxmUploadMgr::StartNextRepackage() {
    if (m_repackageQueue.isEmpty() || !m_repackageRunning.isEmpty() || m_repackageWorker.IsBusy()) return;
    const TVxmUploadInfo& head = m_repackageQueue.first();
    // Set before the signal goes: the slot runs later on the other thread, and a second call in
    // between would otherwise hand out the same head again.
    m_repackageRunning = head.aliasGuid;
    emit sigStartRepackage(head.aliasGuid, head.vxmPath);
    emit sigRepackageStartNty(head.aliasGuid);
}

void CVxmUploadMgr::StartNextUpload() {
    if (m_uploadQueue.isEmpty() || !m_uploadRunning.isEmpty() || m_uploadWorker.IsBusy()) return;
    const TVxmUploadInfo& head = m_uploadQueue.first();
    m_uploadRunning = head.aliasGuid;
    emit sigStartUpload(head.bimProj, head.aliasGuid, head.updateGuid, head.convertType);
    emit sigUploadStartNty(head.aliasGuid);
}

// With jobs A and B queued, A's success moves A to the upload queue, then B starts repackaging
// while A uploads. A job removed in the meantime is no longer found, so its success starts no
// upload.
void CVxmUploadMgr::OnRepackageFinished(QString aliasGuid, bool bSuccess, QString reason) {
    if (aliasGuid == m_repackageRunning) m_repackageRunning.clear();
    const auto record = std::find_if(m_repackageQueue.begin(), m_repackageQueue.end(),
                                     [&](const TVxmUploadInfo& info) { return info.aliasGuid == aliasGuid; });
    const bool queued = record != m_repackageQueue.end();
    // A package that could not be repackaged has nothing to upload; one
    // removed while it ran takes what it unpacked with it.
    if (queued && bSuccess)
        m_uploadQueue.append(*record);
    else
        DropJobFolder(aliasGuid);
    // The iterator is valid only up to here, so the record is copied to the upload queue first.
    if (queued) m_repackageQueue.erase(record);
    emit sigRepackageFinishedNty(aliasGuid, bSuccess, reason);
    if (queued) emit sigSortChanged(true, bSuccess);
    StartNextRepackage();
    StartNextUpload();
}

// The upload worker has removed the job folder before it reports, so none is dropped here.
void CVxmUploadMgr::OnUploadFinished(QString aliasGuid, QString vxmId, bool bSuccess, QString reason) {
    if (aliasGuid == m_uploadRunning) m_uploadRunning.clear();
    // The record goes before anyone hears of the end: a listener that waits
    // for the service lets other reports run, which must not start it again.
    const auto record = std::find_if(m_uploadQueue.begin(), m_uploadQueue.end(),
                                     [&](const TVxmUploadInfo& info) { return info.aliasGuid == aliasGuid; });
    const bool queued = record != m_uploadQueue.end();
    if (queued) m_uploadQueue.erase(record);
    emit sigUploadFinishedNty(aliasGuid, vxmId, bSuccess, reason);
    if (queued) emit sigSortChanged(false, true);
    StartNextUpload();
}

template <class Match>
void CVxmUploadMgr::RemoveMatching(Match match) {
    // Returns the ids of the dropped jobs, since the upload side still has to deal with their
    // folders.
    auto drop = [&match](QList<TVxmUploadInfo>& queue) {
        QList<TVxmUploadInfo> kept;
        QStringList dropped;
        for (const TVxmUploadInfo& info : queue) {
            if (match(info))
                dropped.append(info.aliasGuid);
            else
                kept.append(info);
        }
        queue.swap(kept);
        return dropped;
    };
    // A dropped job that runs finishes first and is cleared when it reports.
    drop(m_repackageQueue);
    // With A running and B waiting, both matched, B's folder goes at once, but A's package may be
    // in use, so A is only cancelled. m_uploadRunning keeps A's id until its report, which holds
    // back the next upload.
    for (const QString& aliasGuid : drop(m_uploadQueue)) {
        if (aliasGuid == m_uploadRunning)
            m_uploadWorker.Cancel(aliasGuid);
        else
            DropJobFolder(aliasGuid);
    }
    emit sigSortChanged(true, true);
    StartNextRepackage();
    StartNextUpload();
}

// An empty id would name the work root itself and delete every job's folder; a slash or a leading
// dot, as in "..", could lead out of it.
void CVxmUploadMgr::DropJobFolder(const QString& aliasGuid) const {
    if (!aliasGuid.isEmpty() && !aliasGuid.contains('/') && !aliasGuid.startsWith('.'))
        QDir(m_workRoot + "/" + aliasGuid).removeRecursively();
}

void CVxmUploadMgr::RemoveByAlias(const QString& aliasGuid) {
    RemoveMatching([&](const TVxmUploadInfo& info) { return info.aliasGuid == aliasGuid; });
}

void CVxmUploadMgr::RemoveByBimProj(const QString& bimProj) {
    RemoveMatching([&](const TVxmUploadInfo& info) { return info.bimProj == bimProj; });
}

// Appends to out without clearing it, in queue order; a running job is still listed.
void CVxmUploadMgr::GetRepackageAliases(QStringList& out) const {
    for (const TVxmUploadInfo& info : m_repackageQueue) out.append(info.aliasGuid);
}

void CVxmUploadMgr::GetUploadAliases(QStringList& out) const {
    for (const TVxmUploadInfo& info : m_uploadQueue) out.append(info.aliasGuid);
}

}  // namespace HalvoEditor
