#pragma once

// The home page's worker thread for one project operation.
#include <QString>
#include <QThread>

namespace HalvoEditor {

class CAsyncWorker : public QThread {
    Q_OBJECT
public:
    enum Mode { DownLoad = 0, UploadIncremental = 1, UploadFull = 2, Update = 3, Sync = 4 };

    CAsyncWorker(int mode, const QString& guid, QObject* parent = nullptr);
    ~CAsyncWorker() override;
    // Waits until no worker runs, so the project manager can end.
    static void WaitForAll();
    int GetMode() const { return m_mode; }
    const QString& GetGuid() const { return m_guid; }

signals:
    // errorString is the project manager's last error when ret is false.
    void singSyncFinish(QString strGUID, bool ret, QString errorString);

protected:
    void run() override;

private:
    int m_mode;
    QString m_guid;
};

}  // namespace HalvoEditor
