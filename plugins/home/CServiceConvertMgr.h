#pragma once

// Conversion of project-data packages on the service, for the BIM projects
// that are in step with it: the dialog's local jobs (repackaged and uploaded
// by the upload manager), the service's conversions and the converted models,
// shown through the conversion model; the queue tips of the project cards.
// Every request to the service runs in a task of the home page: the three
// timers' polls and the dialog's operations, whose answers come as signals.
// Switched on by "using": "1" in WebConvert.json.
#include <QJsonArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

#include "plugins/home/CVxmConvertModel.h"
#include "plugins/home/CVxmUploadMgr.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoEditor {

class CProjectMgr;

class CServiceConvertMgr : public QObject, public IMgrObj {
    Q_OBJECT
    Q_PROPERTY(QJsonArray failedArray READ failedArray NOTIFY failedArrayChanged)
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(QString dialogFailure READ dialogFailure NOTIFY dialogFailureChanged)
public:
    struct TVxmConvertInfo {
        QString bimProj;
        QString name;
        int state = 0;
        QString aliasGuid;  // local jobs: the upload manager's job id
        QString id;         // service records: the conversion's or the model's id
        QString vxmPath;
        int convertType = 0;
        int sort = -1;
        QString oldModelId;
        QString reason;  // why it failed, when it did
    };

    static constexpr int kAllProjectsMs = 180000;
    static constexpr int kOpenProjectMs = 30000;
    static constexpr int kProgressMs = 3000;

    // appDir holds WebConvert.json and the upload manager's job folders.
    explicit CServiceConvertMgr(const QString& appDir);
    ~CServiceConvertMgr() override;

    void Init() override;
    void UnInit() override {}
    void RegisterContext(QQmlContext* context) override;

    QJsonArray failedArray() const { return m_failedArray; }
    bool isVisible() const { return m_isVisible; }
    // Why the open dialog's last operation or refresh failed; empty once one succeeds.
    QString dialogFailure() const { return m_dialogFailure; }

    // Checks the project and asks the service for its conversions; the answer
    // is serviceConvertChecked, a failure shows a tip with its reason. A check
    // asked for while one runs is dropped.
    Q_INVOKABLE void checkServiceConvert(QString bimProj);
    // Leaves the open project at once; its cards' tips follow the service's answer.
    Q_INVOKABLE void clearCurBimProj();
    Q_INVOKABLE void addVxmModel(QString strPath, int convertType);
    Q_INVOKABLE void updateVxmModel(QString strPath, QString vxmProj, int convertType);
    // A local job goes at once, a conversion once the service has cancelled
    // it; deleteFinished follows the service's answer.
    Q_INVOKABLE void delVxmModel(QString vxmGuid);
    Q_INVOKABLE void delAllVxmModel();
    Q_INVOKABLE bool checkBimProj(QString bimProj, bool isShowDialog = true);
    Q_INVOKABLE bool hasUploadingProj();

    // Project guid -> per conversion on the service: 0 when it runs, its
    // place when queued, CGridViewListModel::ConvertFailed when it failed. Appends to out.
    void GetConvertInfo(QMap<QString, QList<int>>& out) const;

    CVxmConvertModel* GetModel() const { return m_model.get(); }
    CVxmUploadMgr& GetUploadMgr() { return m_uploadMgr; }
    const QString& GetCurBimProj() const { return m_curBimProj; }
    // The open dialog's poll of its project's conversions.
    QTimer& OpenProjectTimer() { return m_openProjectTimer; }
    // The service's conversion status text as a state code.
    static int ConvertServiceStateToLocal(const QString& status);
    // The view item of a record in that state.
    static void SetConvertDataState(int state, CVxmConvertData* item);

signals:
    void failedArrayChanged();
    void isVisibleChanged();
    void dialogFailureChanged();
    // ok: the project's dialog may open, its rows are shown.
    void serviceConvertChecked(QString bimProj, bool ok);
    // A delete's answer (vxmGuid empty: the cancel-all's); the rows are refreshed.
    void deleteFinished(QString vxmGuid, bool ok, QString reason);

private slots:
    void OnConvertTimerOut();
    void OnCurBimProjTimerOut();
    void OnProcessTimerOut();
    void OnRepackageStartNty(QString aliasGuid);
    void OnRepackageFinishedNty(QString aliasGuid, bool bSuccess, QString reason);
    void OnUploadStartNty(QString aliasGuid);
    void OnUploadFinishedNty(QString aliasGuid, QString projId, bool bSuccess, QString reason);
    void OnSortChanged(bool isRepackageChanged, bool isUploadChanged);
    void LoadConfig();

private:
    using RecordMap = QMap<QString, QList<TVxmConvertInfo>>;

    // What the service says of the dialog's project: its conversions, its
    // converted models and its failed conversions.
    struct ProjectAnswer {
        bool conversionsOk = false;
        bool modelsOk = false;
        QList<TVxmConvertInfo> conversions;
        QJsonArray models;
        QJsonArray failures;
        QString reason;  // why a list could not be had
    };

    // The requests run on any thread and touch no member; what they found is
    // taken on the window's thread, in tasks of the home page (a poll while
    // its last one waits asks nothing).
    static bool FetchConversions(const QString& bimProj, QList<TVxmConvertInfo>& records);
    static ProjectAnswer FetchProject(const QString& bimProj);
    // What keeps a BIM project of that state and upload state from the
    // service's conversion, as the tip says it; empty when nothing does.
    static QString StepProblem(const QString& bimProj, int status, int upload);
    // The same for a project's states asked of the service, its related projects found before.
    static QString StepProblemOnService(CProjectMgr& projects, const QString& guid, const QSet<QString>& related);
    void TakeConversions(const QString& bimProj, const QList<TVxmConvertInfo>& records, QStringList& ids);
    bool TakeProject(const QString& bimProj, const ProjectAnswer& answer);
    void TakeProcess(const QString& tracked, double percent);
    // A poll asked for while one waits asks nothing; any other refresh then
    // follows the waiting one, so that its answer is not older than the ask.
    void RefreshCurBimProjInTask(bool poll = false);
    // Cancels the conversions on the service, then refreshes the project's rows.
    void StartDeletes(const QString& vxmGuid, const QStringList& cancelled);
    void SetDialogFailure(const QString& text);
    void ShowTip(const QString& text);
    void ShowFailures(const QJsonArray& failures);
    void RefreshModel();
    void UpdateProcessInTask();
    void CheckAllProjects();
    // done runs on the window's thread after work, unless the home page ended meanwhile.
    void StartTask(const std::function<void()>& work, const std::function<void()>& done);
    void RefreshCardTips();
    TVxmConvertInfo MakeLocalRecord(const QString& strPath) const;
    void AddLocalJob(const TVxmConvertInfo& record);
    static CVxmConvertData* MakeConvertData(const TVxmConvertInfo& record);
    void ForEachLocalRecord(const std::function<void(TVxmConvertInfo&, int)>& visit);
    // The project key and index of the local job of the alias guid; false when none.
    bool FindLocal(const QString& aliasGuid, QString& key, int& index);
    void SetLocalState(const QString& aliasGuid, int state, const QString& reason = {});

    RecordMap m_serverConverts;
    RecordMap m_localJobs;
    RecordMap m_convertedModels;
    QJsonArray m_failedArray;
    QString m_dialogFailure;
    QString m_curBimProj;
    QString m_curVxmId;
    const QString m_appDir;
    CVxmUploadMgr m_uploadMgr;
    QTimer m_allProjectsTimer;
    QTimer m_openProjectTimer;
    QTimer m_progressTimer;
    std::unique_ptr<CVxmConvertModel> m_model;
    bool m_isVisible = false;
    // A poll of each timer waits for the service.
    bool m_allAsked = false;
    bool m_projectAsked = false;
    bool m_projectAskedAgain = false;
    bool m_processAsked = false;
    bool m_checking = false;
};

}  // namespace HalvoEditor
