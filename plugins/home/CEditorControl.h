#pragma once

// The home page's controller: the project actions of the cards and the
// project tree (open, download, create, upload, update, upgrade, remove,
// delete, store the information card), their background workers one at a
// time, the five-minute state refresh and the failure tips. What asks the
// service runs as a task of the home page; its answer is shown when it comes.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

#include "framework/kernel/ProjectTasks.h"
#include "framework/sdk/SDKProjectRecords.h"
#include "plugins/home/CStateRefreshWorker.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class CAdministrativeRegion;
class CGridViewController;
class CPanelModel;
class CProjectMgr;

class CEditorControl : public QObject, public IMgrObj {
    Q_OBJECT
    Q_PROPERTY(bool isBimKit READ isBimKit WRITE setIsBimKit NOTIFY isBimKitChanged)
    Q_PROPERTY(QString loginName READ getLoginName NOTIFY loginNameChanged)
public:
    // The background operation that runs.
    enum Running { RunNone = 0, RunDownload = 1, RunUpload = 2, RunUpdate = 3, RunUpgrade = 4 };
    static constexpr int kRefreshMs = 300000;

    CEditorControl();
    ~CEditorControl() override;

    void Init() override;
    void UnInit() override {}
    void RegisterContext(QQmlContext* context) override;

    CPanelModel* GetPanelModel() const { return m_panel; }
    CAdministrativeRegion* GetRegionModel() const { return m_regions.get(); }
    int GetRunning() const { return m_running; }
    bool IsBusy() const { return m_busy; }
    // The refresh's state requests are running in their worker.
    bool IsRefreshing() const { return m_refreshing; }
    QTimer& RefreshTimer() { return m_refreshTimer; }
    // The tip's text for a failure; the reply's "code" 40014 adds the
    // session-expired sentence. Empty errorJson: a log line only.
    void showErrorMsg(const QString& text, const QString& errorJson);
    void LoadLocalProjects();
    void OnRefreshTimer();
    // Every card's and tree row's state from the service, in a task; none
    // while an operation or another refresh runs.
    void RefreshAllStates();

    Q_INVOKABLE QString getVersion() const;
    // Asks the SDK's login window to look for a newer version; a newer one shows its update page.
    Q_INVOKABLE void checkVersion();

signals:
    void loginNameChanged();
    void isBimKitChanged();

public slots:
    void slotTreeDblClick(QString projGuid);
    void slotProjectDblClick(QString projGuid);
    void slotCreateProject();
    void slotUploadProject(QString projGuid, bool bForceUpdate);
    void slotUploadProject(QString projGuid);
    void slotSyncProject(QVariant var);
    void slotProjectInfoUpdate();
    void slotRemoveProject(QVariant var);
    void slotDeleteProject(QVariant var);
    void UpdateProjectState(QString strGuid);
    void upgradeProj(QString projGuid);
    void reflushProjTree();
    // name is the finished tab's, the project's guid.
    void slotProcessFinsh(int exitCode, const QString& name);
    void onDownloadDemoFinished(QString strGuid, QString strCloneGuid, bool ret, QString errorString);
    void onDownloadFinished(QString strGuid, bool ret, QString errorString);
    void onUploadFinished(QString strGuid, bool ret, QString errorString);
    void onUpdateFinished(QString strGuid, bool ret, QString errorString);
    void onUpgradeFinished(QString strGuid, bool ret, QString errorString);
    QString getLoginName() const;
    bool isBimKit() const { return m_isBimKit; }
    void setIsBimKit(bool isBimKit);
    void updateProjName(QString projGuid, QString projName);
    void openWebProj(QString projGuid);
    void openWebConsole();

private slots:
    void onStatesReady(QVariantMap states);
    // The service's project list came (the tree is built again) or failed (a tip with its reason).
    void onServerProjects(bool loaded, QString reason);

private:
    // False, with the running operation's tip, while another one runs.
    bool RefuseWhileRunning();
    // True, with a tip naming the project, while an editor tab has it open.
    bool RefuseWhileOpen(const QString& guid, const QString& name);
    void StartWorker(int running, int kind, const QString& guid, void (CEditorControl::*done)(QString, bool, QString));
    void Tip(const QString& text);
    // Background work of the home page, ended when its project manager ends.
    void StartHomeTask(const QORA::ProjectTasks::Work& work, const QORA::ProjectTasks::Done& done);
    // Opens the URL of the result's value; a failure's reason as a tip.
    void OpenInBrowser(const QORA::TaskResult& result);
    // Why the project service did not answer, for a tip.
    QString ServiceFailure() const;
    void Refresh(const QString& guid);
    // The operation counts as running from its first request to the service on:
    // others are refused meanwhile.
    void Reserve(int running, const QString& guid);
    // next gets what the service says of the project, on the window's thread;
    // a cancelled request ends the reserved operation instead.
    void AskUploadStatus(const QString& guid, const std::function<void(const QORA::TaskResult&)>& next);
    void DownloadFromTree(const QString& projGuid, const QORA::TaskResult& status);
    void SyncAfterStatus(const QString& guid, const QORA::TaskResult& status);
    // On a task's thread: the upload status, the project's state and its open
    // sub-projects', and whether the application may upload a new project.
    static QVariantMap UploadConditions(const CStateRefreshWorker::Query& own,
                                        const std::vector<CStateRefreshWorker::Query>& subs, bool cim,
                                        const QString& appId);
    void UploadAfterStatus(const QString& projGuid, bool force, const QVariantMap& found);
    void RefreshState(const QString& guid);
    void FinishOperation();
    void RemoveLocal(const QString& guid, bool deleteData);
    void RemoveAfterState(const QString& guid, bool deleteData, const QORA::TaskResult& state);
    // next gets the project's state from the service in a task, on the window's thread.
    void AskState(const QString& guid, const std::function<void(const QORA::TaskResult&)>& next);
    void ReportDownloadToSdk(const QString& guid, bool ok);
    // The SDK's record of an uploaded project, made on the window's thread.
    HalvoSDK::TSceneProjInfo UploadRecord(const QString& guid);

    // The registry's managers, null once it has let them go.
    CGridViewController* Cards() const { return m_cards.lock().get(); }
    CProjectMgr* Projects() const { return m_projects.lock().get(); }

    std::weak_ptr<CGridViewController> m_cards;
    CPanelModel* m_panel = nullptr;
    std::weak_ptr<CProjectMgr> m_projects;
    bool m_isBimKit = false;
    bool m_busy = false;
    bool m_refreshing = false;
    QTimer m_refreshTimer;
    int m_running = RunNone;
    QString m_runningGuid;  // the project of the running operation
    // The start of an operation asked for while the refresh ran.
    std::function<void()> m_afterRefresh;
    std::unique_ptr<CAdministrativeRegion> m_regions;
};

}  // namespace HalvoEditor
