#pragma once

// The home page's controller: the project actions of the cards and the
// project tree (open, download, create, upload, update, upgrade, remove,
// delete, store the information card), their background workers one at a
// time, the five-minute state refresh and the failure tips.
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <memory>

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

private:
    // False, with the running operation's tip, while another one runs.
    bool RefuseWhileRunning();
    // True, with a tip naming the project, while an editor tab has it open.
    bool RefuseWhileOpen(const QString& guid, const QString& name);
    void StartWorker(int running, int kind, const QString& guid, void (CEditorControl::*done)(QString, bool, QString));
    void Tip(const QString& text);
    // Why the project service did not answer, for a tip.
    QString ServiceFailure() const;
    void Refresh(const QString& guid);
    void FinishOperation();
    void RemoveLocal(const QString& guid, bool deleteData);
    void ReportDownloadToSdk(const QString& guid, bool ok);
    void ReportUploadToSdk(const QString& guid, bool ok);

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
    std::unique_ptr<CAdministrativeRegion> m_regions;
};

}  // namespace HalvoEditor
