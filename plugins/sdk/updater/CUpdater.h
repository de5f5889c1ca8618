#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QVersionNumber>

#include "plugins/sdk/updater/CDownloader.h"
#include "plugins/sdk/updater/CWebServer.h"
#include "plugins/sdk/updater/UpdateVersion.h"

// Updates the installed program from the update service's zip package: finds
// the latest version, downloads it with resume and retries from the update
// server it was asked (nowhere else), checks its MD5 and its signature under
// the key the program was built with, unpacks it beside the program and hands
// it to the cover script, which replaces the files once the program has quit
// and starts it again. A package that is unsigned, badly signed or named on
// another server is refused with the reason (readyUpdateError) and nothing
// is replaced.
class CUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString localVersion READ localVersion NOTIFY localVersionChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(QString changeLog READ changeLog NOTIFY changeLogChanged)

public:
    // appDir: the program's folder; empty for the running program's.
    explicit CUpdater(QObject* parent = nullptr, const QString& appDir = QString());

    Q_INVOKABLE void checkVersion(QString url, QString token, QString productId);
    Q_INVOKABLE void download();
    Q_INVOKABLE void upgrade();

    QString localVersion() const { return m_localVersion.toString(); }
    QString latestVersion() const { return m_latest.version; }
    QString changeLog() const { return m_latest.changeLog; }

    // The pause between the end of the install and the restart (2000 ms
    // unless a test says otherwise).
    static void SetRestartDelay(int milliseconds);
    // The program the cover script starts again.
    static const char* const restartProgram;

signals:
    void needUpdate(bool need);
    void latestVersionChanged();
    void changeLogChanged();
    void localVersionChanged();
    void readyUpdateInfo(QString info);
    void readyUpdateError(QString error);
    void downloadStarted(QString filePath, qint64 bytesTotal);
    void downloadProgress(QString filePath, qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished(QString filePath);
    void upgradeStart();
    void upgradeProcess(float percent);
    void upgradeEnd();

protected slots:
    void processDownloadFinished(QString filePath);
    void processDownloadError(QString filePath, QString errorString);
    void doCover();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QJsonObject readState() const;
    void writeState(const QJsonObject& state) const;
    void startDownload();
    void retryDownload();
    void info(const QString& text, bool shown = true);
    void fail(const QString& text);
    // Empty when the package file is the published one: its MD5 and its signature.
    QString packageProblem(const QString& filePath) const;

    QVersionNumber m_localVersion;
    QString m_serverUrl;
    QString m_productId;
    QString m_appDir;
    QString m_downloadDir;
    QString m_unpackDir;
    QString m_logPath;
    QString m_statePath;
    UpdateVersion m_latest;
    QString m_packagePath;
    bool m_needUpdate = false;
    int m_retryCount = 0;
    CWebServer m_webServer;
    QNetworkAccessManager m_downloadManager;
    CDownloader m_downloader;
    int m_progressTimer = 0;
    float m_progress = 0;
};
