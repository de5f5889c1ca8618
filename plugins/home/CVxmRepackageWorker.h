#pragma once

// Strips a project-data package down to what the service's conversion reads:
// the native model, HSF and attribute database files at the package's top
// level, packed again under the package's own file name in the job folder
// "<work root>/<alias guid>". Runs on the upload manager's repackage thread.
#include <QObject>
#include <QString>

#include <atomic>

namespace HalvoEditor {

class CVxmRepackageWorker : public QObject {
    Q_OBJECT
public:
    // workRoot: the folder that holds the job folders.
    explicit CVxmRepackageWorker(const QString& workRoot) : m_workRoot(workRoot) {}

    bool IsBusy() const { return m_busy; }

public slots:
    void OnStartRepackage(QString aliasGuid, QString vxmPath);
    // The job on the stored alias guid and package path.
    void GetUploadFile();

signals:
    // reason: why it failed; empty on success.
    void sigRepackageFinished(QString aliasGuid, bool bSuccess, QString reason);

private:
    // Empty when the new package was written, else why not.
    QString Repackage() const;

    std::atomic_bool m_busy{false};
    QString m_aliasGuid;
    QString m_vxmPath;
    const QString m_workRoot;
};

}  // namespace HalvoEditor
