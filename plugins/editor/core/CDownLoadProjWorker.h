#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <string>

namespace Terrix {

// Fetches BIM projects into the project store below the application's folder
// "data", on the thread it was moved to; one at a time.
class CDownLoadProjWorker : public QObject {
    Q_OBJECT

public:
    bool isBusy() const { return m_busy; }
    // The model projects assigned to a BIM project: "MODEL" ones downloaded,
    // "3DTILES" ones opened; stops at the first failure.
    bool DownLoadBimProj(const QString& projGuid, const std::wstring& rootDir);

public slots:
    void downLoadProj(const QString& projGuid);

signals:
    // Reported once for every project asked for.
    void sigDownLoadProj(QString strGUID, bool ret, QString errorString);
    // done of total model projects fetched.
    void sigDownLoadProgress(QString strGUID, int done, int total);

private:
    std::atomic_bool m_busy{false};
};

}  // namespace Terrix
