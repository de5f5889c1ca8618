#pragma once

// Sends one repackaged project-data package to the upload address the service
// gives out and saves its model record there, on the upload manager's upload
// thread; the job folder goes when the job ends.
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

namespace HalvoEditor {

class CVxmUploadWorker : public QObject {
    Q_OBJECT
public:
    // workRoot: the folder that holds the job folders.
    explicit CVxmUploadWorker(const QString& workRoot) : m_workRoot(workRoot) {}

    bool IsBusy() const { return m_busy; }
    // Asks the running job of the alias guid to stop before it records its
    // model, or to withdraw the record when it is saved already. From any thread.
    void Cancel(const QString& aliasGuid);

    // The model record saved for a package at path ("<bimProj>/<alias>/<file>").
    static QJsonObject SaveRecord(const QString& bimProj, const QString& path, const QString& fileName,
                                  const QString& md5, const QString& updateGuid, int convertType);

public slots:
    void OnStartUpload(QString bimProj, QString aliasGuid, QString updateGuid, int convertType);

signals:
    // reason: why it failed; empty on success.
    void sigUploadFinished(QString aliasGuid, QString vxmId, bool bSuccess, QString reason);

private:
    void RunUpload();
    // Empty when the model was recorded as vxmId, else why not.
    QString Upload(QString& vxmId);
    bool Cancelled();

    std::atomic_bool m_busy{false};
    QString m_bimProj;
    QString m_aliasGuid;
    QString m_updateGuid;
    int m_convertType = 0;
    const QString m_workRoot;
    std::mutex m_cancelMutex;
    QString m_cancelled;  // alias guid of the job asked to stop
};

}  // namespace HalvoEditor
