#pragma once

// The two queues of packages handed over for conversion on the service: one
// is repackaged while the one before it uploads, each kind on a thread of its
// own. The head of a queue is the job that runs or is about to run; it stays
// in its queue until its worker reports. Jobs are lost when the program ends.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include "plugins/home/CVxmRepackageWorker.h"
#include "plugins/home/CVxmUploadWorker.h"

namespace HalvoEditor {

struct TVxmUploadInfo {
    QString bimProj;
    QString aliasGuid;   // job id, a guid without braces; names the job folder
    QString updateGuid;  // the server model the upload replaces; empty for a new one
    QString vxmPath;
    int convertType = 0;  // 0 level-loaded performance first, 1 level-loaded quality first, 2 static
};

class CVxmUploadMgr : public QObject {
    Q_OBJECT
public:
    // Job folders live in appDir + "/vxmUpload".
    explicit CVxmUploadMgr(const QString& appDir);
    ~CVxmUploadMgr() override;

    void AddRepackage(const TVxmUploadInfo& info);
    // A running job is asked to stop and reports later; the window never waits for it.
    void RemoveByAlias(const QString& aliasGuid);
    void RemoveByBimProj(const QString& bimProj);
    void GetRepackageAliases(QStringList& out) const;
    void GetUploadAliases(QStringList& out) const;
    QString GetWorkRoot() const { return m_workRoot; }

signals:
    void sigStartRepackage(QString aliasGuid, QString vxmPath);
    void sigStartUpload(QString bimProj, QString aliasGuid, QString updateGuid, int convertType);
    void sigRepackageStartNty(QString aliasGuid);
    void sigRepackageFinishedNty(QString aliasGuid, bool bSuccess, QString reason);
    void sigUploadStartNty(QString aliasGuid);
    void sigUploadFinishedNty(QString aliasGuid, QString vxmId, bool bSuccess, QString reason);
    void sigSortChanged(bool isRepackage, bool isUpload);

public slots:
    void OnRepackageFinished(QString aliasGuid, bool bSuccess, QString reason);
    void OnUploadFinished(QString aliasGuid, QString vxmId, bool bSuccess, QString reason);

private:
    void StartNextRepackage();
    void StartNextUpload();
    template <class Match>
    void RemoveMatching(Match match);
    void DropJobFolder(const QString& aliasGuid) const;

    const QString m_workRoot;
    QThread m_repackageThread;
    CVxmRepackageWorker m_repackageWorker;
    QThread m_uploadThread;
    CVxmUploadWorker m_uploadWorker;
    QList<TVxmUploadInfo> m_repackageQueue;
    QList<TVxmUploadInfo> m_uploadQueue;
    // Heads handed to a worker whose report is still to come.
    QString m_repackageRunning;
    QString m_uploadRunning;
};

}  // namespace HalvoEditor
