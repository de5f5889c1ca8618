/*
 * Runs one upload job from start to end inside a single slot call: find the package, send it, save
 * its record, delete the folder, report. The job's data sits in members that only the worker
 * thread uses while it runs; the cancelled id alone is shared, under a mutex. Cancelling is
 * cooperative, checked between the blocking service calls.
 */
#include "plugins/home/CVxmUploadWorker.h"

#include <QDir>
#include <QFileInfo>

#include "framework/editorshared/VXMApi.h"

namespace HalvoEditor {

using EditorShared::VXMApi;

// Keeps an id rather than a flag, so a request reaches only its own job and still counts when it
// arrives before the start slot has run.
void CVxmUploadWorker::Cancel(const QString& aliasGuid) {
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    m_cancelled = aliasGuid;
}

bool CVxmUploadWorker::Cancelled() {
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    return !m_aliasGuid.isEmpty() && m_cancelled == m_aliasGuid;
}

QJsonObject CVxmUploadWorker::SaveRecord(const QString& bimProj, const QString& path, const QString& fileName,
                                         const QString& md5, const QString& updateGuid, int convertType) {
    // "bridge.vxm" is saved as name "bridge". Convert type 0 gives type "1" with option "3", 1
    // gives type "1" with option "1", and 2 gives type "2" without an option.
    QJsonObject record{{"projectId", bimProj},
                       {"path", path},
                       {"name", fileName.chopped(4)},
                       {"md5", md5},
                       {"oldModelId", updateGuid},
                       {"status", 6},
                       {"origin", "1"},
                       {"type", convertType == 0 || convertType == 1 ? "1" : "2"}};
    if (convertType == 0) record.insert("option", "3");
    if (convertType == 1) record.insert("option", "1");
    return record;
}

void CVxmUploadWorker::OnStartUpload(QString bimProj, QString aliasGuid, QString updateGuid,
                                     int convertType) {
    m_busy = true;
    m_bimProj = bimProj;
    m_aliasGuid = aliasGuid;
    m_updateGuid = updateGuid;
    m_convertType = convertType;
    RunUpload();
    m_bimProj.clear();
    m_aliasGuid.clear();
    m_busy = false;
}

void CVxmUploadWorker::RunUpload() {
    QString vxmId;
    const QString reason = Upload(vxmId);
    // Nothing of a job outlives it; a job id that is no plain name names no folder of ours.
    if (!m_aliasGuid.isEmpty() && !m_aliasGuid.contains('/') && !m_aliasGuid.startsWith('.'))
        QDir(m_workRoot + "/" + m_aliasGuid).removeRecursively();
    // Sent while m_aliasGuid is still set, as OnStartUpload clears it afterwards. The id is
    // blanked on failure because a job cancelled late already has one.
    emit sigUploadFinished(m_aliasGuid, reason.isEmpty() ? vxmId : QString(), reason.isEmpty(), reason);
}

QString CVxmUploadWorker::Upload(QString& vxmId) {
    const QString jobDir = m_workRoot + "/" + m_aliasGuid;
    if (m_aliasGuid.isEmpty() || !QFileInfo(jobDir).isDir())
        return "the job folder " + jobDir + " does not exist";
    const QFileInfoList packages = QDir(jobDir).entryInfoList({"*.vxm"});
    if (packages.size() != 1)
        return QString("the job folder holds %1 packages instead of one").arg(packages.size());
    const QString fileName = packages.first().fileName();
    const QString path = m_bimProj + "/" + m_aliasGuid + "/" + fileName;
    if (Cancelled()) return "cancelled";
    QString md5;
    if (!VXMApi::uploadVxm(packages.first().filePath(), m_bimProj, path, md5))
        return "the service did not take the upload of " + fileName;
    if (Cancelled()) return "cancelled";
    QJsonObject record = SaveRecord(m_bimProj, path, fileName, md5, m_updateGuid, m_convertType);
    if (!VXMApi::vxmSave(record, vxmId)) return "the service did not record " + fileName;
    // A cancel that came during the save finds the record already made, so it is deleted by the id
    // just received.
    if (!Cancelled()) return {};
    VXMApi::delVxmConvert(vxmId);
    return "cancelled";
}

}  // namespace HalvoEditor
