/*
 * Follows VXM models of BIM projects from local repackaging through upload to conversion on the
 * service, and shows those of one project in a dialog. Local jobs are handed to m_uploadMgr, whose
 * signals move their states. Queries to the service run in tasks that fill a shared answer, and
 * the step after the task takes it into the members. The rows are merged from converted models,
 * service conversions and local jobs, each kept per project. m_curBimProj names the dialog's
 * project and decides whether an answer still concerns it. Init connects the signals and starts
 * the polling.
 */
#include "plugins/home/CServiceConvertMgr.h"

#include <QJsonObject>
#include <QSet>
#include <QQmlContext>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "framework/editorshared/ReadJsonFile.h"
#include "framework/editorshared/VXMApi.h"
#include "framework/kernel/ProjectTasks.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/CEditorControl.h"
#include "plugins/home/CGridViewController.h"
#include "plugins/home/CGridViewListModel.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CMessageBoxMgr.h"
#include "plugins/home/CProjectMgr.h"

namespace HalvoEditor {

using EditorShared::VXMApi;

namespace {

// The look of one state. Its position in kStateLooks is the state code, so entries cannot be
// reordered or inserted without changing the codes used below.
struct StateLook {
    const char* image;
    // Becomes a QString through the UTF-8 conversion of const char*, so the literals have to be
    // compiled as UTF-8.
    const char* pointText;
};

// State codes 0 to 9: converted, waiting for repackaging, repackaging, waiting
// for upload, uploading, queued on the service, converting there, repackaging
// failed, upload failed, conversion failed.
const StateLook kStateLooks[] = {
    {"qrc:/images/pop_bt_ic_prosperity.png", "vxm转换成功"},
    {"qrc:/images/pop_bt_ic_translation.png", "vxm解包排队中,"},
    {"qrc:/images/pop_bt_ic_translation.png", "vxm解包中"},
    {"qrc:/images/pop_bt_ic_translation.png", "vxm上传排队中,"},
    {"qrc:/images/pop_bt_ic_update.png", "vxm上传中"},
    {"qrc:/images/pop_bt_ic_translation.png", "vxm服务器转换排队中,"},
    {"qrc:/images/card_ic_transition.png", "vxm服务器转换中"},
    {"qrc:/images/pop_bt_ic_defeat.png", "vxm本地解包失败"},
    {"qrc:/images/pop_bt_ic_defeat.png", "vxm上传失败"},
    {"qrc:/images/pop_bt_ic_defeat.png", "vxm转换失败"},
};

// Names for the service-side codes that the logic tests. The local codes 1 to 4, 7 and 8 are set
// as plain numbers by the job functions further down.
constexpr int kQueuedOnService = 5;
constexpr int kConvertingOnService = 6;
constexpr int kConvertFailedOnService = 9;

const QString kConvertTipTitle = QStringLiteral("提示");

// A path from the page may come as a file URL.
QString PagePathToLocal(const QString& path) {
    return path.startsWith("file:") ? QUrl(path).toLocalFile() : path;
}

}  // namespace

CServiceConvertMgr::CServiceConvertMgr(const QString& appDir)
    : m_appDir(appDir), m_uploadMgr(appDir), m_model(std::make_unique<CVxmConvertModel>()) {
    // Read here rather than in Init, because Init already depends on m_isVisible.
    LoadConfig();
}

CServiceConvertMgr::~CServiceConvertMgr() = default;

// A file that cannot be read leaves the present setting as it is.
void CServiceConvertMgr::LoadConfig() {
    QJsonObject config;
    if (!EditorShared::ReadJsonFile(m_appDir + "/WebConvert.json", config)) return;
    // Only the text "1" switches the conversion on; the number 1 or true does not.
    const bool visible = config.value("using") == QJsonValue("1");
    if (visible == m_isVisible) return;
    m_isVisible = visible;
    emit isVisibleChanged();
}

// Without the conversion switched on, no signal is connected and no polling starts. Of the three
// timers only the one for all projects starts here; TakeProject and TakeConversions start the
// others when there is something to follow.
void CServiceConvertMgr::Init() {
    if (!m_isVisible) return;
    connect(&m_uploadMgr, &CVxmUploadMgr::sigRepackageStartNty, this,
            &CServiceConvertMgr::OnRepackageStartNty);
    connect(&m_uploadMgr, &CVxmUploadMgr::sigRepackageFinishedNty, this,
            &CServiceConvertMgr::OnRepackageFinishedNty);
    connect(&m_uploadMgr, &CVxmUploadMgr::sigUploadStartNty, this, &CServiceConvertMgr::OnUploadStartNty);
    connect(&m_uploadMgr, &CVxmUploadMgr::sigUploadFinishedNty, this,
            &CServiceConvertMgr::OnUploadFinishedNty);
    connect(&m_uploadMgr, &CVxmUploadMgr::sigSortChanged, this, &CServiceConvertMgr::OnSortChanged);
    connect(&m_allProjectsTimer, &QTimer::timeout, this, &CServiceConvertMgr::OnConvertTimerOut);
    connect(&m_openProjectTimer, &QTimer::timeout, this, &CServiceConvertMgr::OnCurBimProjTimerOut);
    connect(&m_progressTimer, &QTimer::timeout, this, &CServiceConvertMgr::OnProcessTimerOut);
    m_allProjectsTimer.start(kAllProjectsMs);
    CheckAllProjects();
}

// The context does not own what it is given, so this object and m_model have to outlive the page
// that uses them.
void CServiceConvertMgr::RegisterContext(QQmlContext* context) {
    qRegisterMetaType<CVxmConvertData*>("CVxmConvertData*");
    context->setContextProperty("serviceConvertMgr", this);
    context->setContextProperty("serviceConvertModel", m_model.get());
}

// Translates the service's status text into a state code: "2" is converted, "3" converting, "4"
// failed and "6" queued. An unknown text such as "7" is logged and counts as queued, so it is not
// reported as done or failed.
int CServiceConvertMgr::ConvertServiceStateToLocal(const QString& status) {
    if (status == "2") return 0;
    if (status == "3") return kConvertingOnService;
    if (status == "4") return kConvertFailedOnService;
    if (status != "6") qDebug().noquote() << "convertServiceStateToLocal faild status: " + status;
    return kQueuedOnService;
}

// Accepts null, so callers can pass on the result of a row search directly.
void CServiceConvertMgr::SetConvertDataState(int state, CVxmConvertData* item) {
    if (!item) return;
    // A code outside the table is still stored as the state, but shows the first icon and no text.
    const bool known = state >= 0 && state < int(std::size(kStateLooks));
    item->setState(state);
    item->setImage(known ? kStateLooks[state].image : kStateLooks[0].image);
    item->setPointText(known ? QString(kStateLooks[state].pointText) : QString());
}

// Decides whether a project may be converted; an empty text means yes. Only versions in state 1 or
// 3 pass, and the upload state counts only then. Status 2 gives the mismatch text whatever upload
// is, while status 3 with upload 2 gives the text about a running upload.
QString CServiceConvertMgr::StepProblem(const QString& bimProj, int status, int upload) {
    if (status != 1 && status != 3) {
        qDebug().noquote() << QStringLiteral(
                                  "ServiceConvertMgr::checkBimProj 当前bim工程与服务版本不一致,guid:") +
                                  bimProj + " status" + QString::number(status);
        return QStringLiteral("当前bim工程与服务器不一致请先上传或者更新后再试");
    }
    if (upload == 2) {
        qDebug().noquote() << QStringLiteral(
                                  "ServiceConvertMgr::checkBimProj 当前bim工程服务端上传中请稍后再试,guid:") +
                                  bimProj;
        return QStringLiteral("当前bim工程服务端上传中请稍后再试");
    }
    if (upload == 1) {
        qDebug().noquote() << QStringLiteral(
                                  "ServiceConvertMgr::checkBimProj 当前bim工程服务器上传失败,guid:") +
                                  bimProj;
        return QStringLiteral("当前bim工程服务器上传失败,请先强制上传!");
    }
    return {};
}

void CServiceConvertMgr::ShowTip(const QString& text) {
    if (CMessageBoxMgr* boxes = CHomeApp::GetInstance().GetMgr<CMessageBoxMgr>()) boxes->ShowTip(kConvertTipTitle, text);
}

// The check for callers that wait: its requests run on the calling thread. An empty guid, a
// project that cannot be opened or one that is not BIM gives false without a tip, even with
// isShowDialog.
bool CServiceConvertMgr::checkBimProj(QString bimProj, bool isShowDialog) {
    if (bimProj.isEmpty()) return false;
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    ZKSmartDB::IZKDBProj* project = projects ? projects->GetProj(bimProj) : nullptr;
    if (!project || project->GetType() != L"BIM") return false;
    const int status = projects->GetProjStatus(bimProj);
    // The second request is saved when the version already rules the project out. The 0 passed
    // instead has no effect, since StepProblem returns before it looks at it.
    const QString problem = StepProblem(bimProj, status, status != 1 && status != 3 ? 0 : projects->GetUploadStatus(bimProj));
    if (!problem.isEmpty() && isShowDialog) ShowTip(problem);
    return problem.isEmpty();
}

// The states are asked for in the task: the project's related projects are
// found before, so it opens none. The project manager waits for the home's
// tasks before it ends.
void CServiceConvertMgr::checkServiceConvert(QString bimProj) {
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    ZKSmartDB::IZKDBProj* project = projects && !bimProj.isEmpty() ? projects->GetProj(bimProj) : nullptr;
    if (!project || project->GetType() != L"BIM") {
        emit serviceConvertChecked(bimProj, false);
        return;
    }
    // One check at a time: a further call is dropped without a signal of its own, and only the
    // running check reports its result.
    if (m_checking) return;
    m_checking = true;
    const QSet<QString> related = projects->StateRelatedProjects(bimProj);
    struct CheckAnswer {
        QString problem;
        ProjectAnswer project;
    };
    // Shared by both steps: the work fills it and the step after the task reads it, so they never
    // use it at the same time.
    auto answer = std::make_shared<CheckAnswer>();
    StartTask(
        [answer, bimProj, related, projects] {
            answer->problem = StepProblemOnService(*projects, bimProj, related);
            if (answer->problem.isEmpty()) answer->project = FetchProject(bimProj);
        },
        [this, answer, bimProj] {
            m_checking = false;
            if (!answer->problem.isEmpty()) {
                ShowTip(answer->problem);
                emit serviceConvertChecked(bimProj, false);
                return;
            }
            // Set before TakeProject, because the conversions, failures and rows it takes in are
            // all bound to m_curBimProj. It is cleared again below if the answer was incomplete.
            m_curBimProj = bimProj;
            SetDialogFailure({});
            if (TakeProject(bimProj, answer->project)) {
                emit serviceConvertChecked(bimProj, true);
                return;
            }
            m_curBimProj.clear();
            ShowTip(QStringLiteral("服务端转换信息获取失败：") + answer->project.reason);
            emit serviceConvertChecked(bimProj, false);
        });
}

// Runs inside tasks, so it works only on its arguments and touches no member. If the request
// fails, records keeps what it had.
bool CServiceConvertMgr::FetchConversions(const QString& bimProj, QList<TVxmConvertInfo>& records) {
    QJsonArray conversions;
    if (!VXMApi::getConvertVxmInfoBimProj(bimProj, conversions)) return false;
    records.clear();
    for (const QJsonValue& value : conversions) {
        const QJsonObject entry = value.toObject();
        TVxmConvertInfo record;
        record.bimProj = entry.value("projectId").toString();
        record.name = entry.value("name").toString();
        record.id = entry.value("id").toString();
        record.oldModelId = entry.value("oldModelId").toString();
        record.sort = entry.value("sort").toInt(0);
        // Going through a variant accepts the status as a number as well as a text: 3 and "3" both
        // give state 6.
        record.state = ConvertServiceStateToLocal(entry.value("status").toVariant().toString());
        record.reason = entry.value("msg").toString();
        records.append(record);
    }
    return true;
}

// Replaces the project's conversions as a whole, so those gone from the service disappear here
// too. ids collects the models being replaced, which TakeProject then hides.
void CServiceConvertMgr::TakeConversions(const QString& bimProj, const QList<TVxmConvertInfo>& records,
                                         QStringList& ids) {
    for (const TVxmConvertInfo& record : records) {
        if (!m_curBimProj.isEmpty() && record.state == kConvertingOnService) {
            // Progress is followed for one conversion at a time; if several are converting, the
            // last one in the list is it.
            m_curVxmId = record.id;
            if (!m_progressTimer.isActive()) m_progressTimer.start(kProgressMs);
        }
        if (!record.oldModelId.isEmpty()) ids.append(record.oldModelId);
    }
    m_serverConverts[bimProj] = records;
}

// Asks for conversions, models and failures in turn. The models are requested only after the
// conversions came, so modelsOk alone tells that both are there.
CServiceConvertMgr::ProjectAnswer CServiceConvertMgr::FetchProject(const QString& bimProj) {
    ProjectAnswer answer;
    answer.conversionsOk = FetchConversions(bimProj, answer.conversions);
    answer.modelsOk = answer.conversionsOk && VXMApi::getVxmInfoByBimProj(bimProj, answer.models);
    // Read before the next request, whose own failure could replace the text.
    if (!answer.modelsOk) answer.reason = VXMApi::lastFailure();
    // Asked even when a request before it failed, since TakeProject shows the failed conversions
    // in that case too. Its own failure sets no reason.
    VXMApi::getConvertFailedList(bimProj, answer.failures);
    return answer;
}

// Keeps one query for the dialog's project on its way. A poll that meets a running query is
// dropped, but any other call is remembered and repeated once: if an upload ends while an answer
// is travelling, that answer may not know of it yet.
void CServiceConvertMgr::RefreshCurBimProjInTask(bool poll) {
    const QString bimProj = m_curBimProj;
    if (bimProj.isEmpty()) return;
    if (m_projectAsked) {
        m_projectAskedAgain = m_projectAskedAgain || !poll;
        return;
    }
    m_projectAsked = true;
    auto answer = std::make_shared<ProjectAnswer>();
    StartTask(
        [answer, bimProj] {
            *answer = FetchProject(bimProj);
        },
        [this, answer, bimProj] {
            m_projectAsked = false;
            // The dialog closed or moved to another project meanwhile.
            if (bimProj != m_curBimProj) return;
            if (!TakeProject(bimProj, *answer))
                SetDialogFailure(QStringLiteral("刷新失败：") + answer->reason);
            // The mark is cleared before the new query starts, so several calls during one query
            // lead to a single repeat.
            if (std::exchange(m_projectAskedAgain, false)) RefreshCurBimProjInTask();
        });
}

void CServiceConvertMgr::SetDialogFailure(const QString& text) {
    if (text == m_dialogFailure) return;
    m_dialogFailure = text;
    emit dialogFailureChanged();
}

// Takes a fetched answer into the members and the rows. If a request failed, the result is false:
// conversions that did arrive are kept, but the converted models and rows stay as they were.
bool CServiceConvertMgr::TakeProject(const QString& bimProj, const ProjectAnswer& answer) {
    QStringList ids;
    if (answer.conversionsOk) TakeConversions(bimProj, answer.conversions, ids);
    if (!answer.conversionsOk || !answer.modelsOk) {
        ShowFailures(answer.failures);
        return false;
    }
    // Local jobs hide the model they replace as well. If a conversion names "m1" as its old model
    // and a job names "m2", then of the models m1, m2 and m3 only m3 is listed.
    for (const TVxmConvertInfo& job : m_localJobs.value(bimProj))
        if (!job.oldModelId.isEmpty()) ids.append(job.oldModelId);
    QList<TVxmConvertInfo> converted;
    for (const QJsonValue& value : answer.models) {
        const QJsonObject entry = value.toObject();
        // A model that a job or a conversion replaces is no longer offered.
        if (ids.contains(entry.value("id").toString())) continue;
        TVxmConvertInfo record;
        record.bimProj = bimProj;
        record.name = entry.value("name").toString();
        record.id = entry.value("id").toString();
        converted.append(record);
    }
    m_convertedModels[bimProj] = converted;
    ShowFailures(answer.failures);
    // Starting a running timer begins its interval anew, so the next poll comes a full interval
    // after this answer, whatever triggered it.
    m_openProjectTimer.start(kOpenProjectMs);
    // Builds the rows from the maps, so it has to come after both the conversions and the
    // converted models are stored.
    RefreshModel();
    RefreshCardTips();
    SetDialogFailure({});
    // The rows were just built without their progress, so it is asked for now instead of at the
    // next timer tick.
    UpdateProcessInTask();
    return true;
}

// Carries the service's failures over under the names used in failedArray: id becomes guid and
// updateDate becomes faildDate. The array is replaced as a whole, so an empty answer clears the
// list.
void CServiceConvertMgr::ShowFailures(const QJsonArray& failures) {
    if (m_curBimProj.isEmpty()) return;
    QJsonArray shown;
    for (const QJsonValue& value : failures) {
        const QJsonObject entry = value.toObject();
        shown.append(QJsonObject{{"name", entry.value("name")},
                                 {"guid", entry.value("id")},
                                 {"faildDate", entry.value("updateDate")},
                                 {"msg", entry.value("msg").toString()}});
    }
    m_failedArray = shown;
    emit failedArrayChanged();
}

// The new row has no parent; both callers hand it straight to the model.
CVxmConvertData* CServiceConvertMgr::MakeConvertData(const TVxmConvertInfo& record) {
    auto* item = new CVxmConvertData;
    // A local job has no service id yet and is known by its alias, which is also what the upload
    // signals carry.
    item->setGuid(record.id.isEmpty() ? record.aliasGuid : record.id);
    item->setName(record.name);
    item->setSort(record.sort);
    item->setReason(record.reason);
    SetConvertDataState(record.state, item);
    return item;
}

// Rebuilds all rows in a fixed order: converted models, conversions on the service, local jobs.
void CServiceConvertMgr::RefreshModel() {
    QVector<CVxmConvertData*> items;
    for (const RecordMap* records : {&m_convertedModels, &m_serverConverts, &m_localJobs})
        for (const TVxmConvertInfo& record : records->value(m_curBimProj))
            items.append(MakeConvertData(record));
    m_model->ResetData(items);
}

void CServiceConvertMgr::UpdateProcessInTask() {
    // Does nothing without an open project or a tracked conversion, and lets only one progress
    // query run at a time.
    if (m_curBimProj.isEmpty() || m_curVxmId.isEmpty() || m_processAsked) return;
    m_processAsked = true;
    const QString tracked = m_curVxmId;
    // Stays empty when the request fails. A plain 0 would not do, since TakeProcess reads a fall
    // to 0 as a failed conversion.
    auto percent = std::make_shared<std::optional<double>>();
    StartTask(
        [tracked, percent] {
            double value = 0;
            if (VXMApi::getVxmConvertProcess(tracked, value)) *percent = value;
        },
        [this, tracked, percent] {
            m_processAsked = false;
            // Dropped if the dialog was closed or another conversion is tracked by now.
            if (*percent && !m_curBimProj.isEmpty() && tracked == m_curVxmId) TakeProcess(tracked, **percent);
        });
}

void CServiceConvertMgr::TakeProcess(const QString& tracked, double percent) {
    CVxmConvertData* item = m_model->FindData(tracked);
    // A finished conversion's row is its converted model, under the same id.
    if (!item || item->state() != kConvertingOnService) return;
    // Read before the new value is set, because the change decides. From 0.45, a percent of 0
    // causes a refresh, but 0 after 0 means the conversion has not got going. 100 after 0.98
    // refreshes, and 100 again after 1.0 does not, so each end is noticed once.
    const double old = item->process();
    item->setProcess(percent / 100.0);
    // The conversion left the converting state: failed (0) or done (100).
    if ((percent == 0 && old != 0) || (percent >= 100 && old < 1.0)) RefreshCurBimProjInTask();
}

// The states of the local BIM projects are found before: the task opens no project.
void CServiceConvertMgr::CheckAllProjects() {
    // A check still on its way makes this one unnecessary; the timer asks again later.
    if (m_allAsked) return;
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    const CLocalProjectInfoMgr* registry = CHomeApp::GetInstance().GetMgr<CLocalProjectInfoMgr>();
    if (!projects || !registry) return RefreshCardTips();
    std::vector<std::pair<QString, QSet<QString>>> bims;
    for (const QString& guid : registry->GetLocalGuids()) {
        // Local copies are opened here, before the task starts, and anything that is not BIM is
        // left out.
        ZKSmartDB::IZKDBProj* project = projects->GetProj(guid);
        if (project && project->GetType() == L"BIM") bims.emplace_back(guid, projects->StateRelatedProjects(guid));
    }
    m_allAsked = true;
    auto found = std::make_shared<RecordMap>();
    StartTask(
        [bims, found] {
            CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
            for (const auto& [guid, related] : bims) {
                QList<TVxmConvertInfo> records;
                // A project that is out of step or gets no answer is left out of found, so its
                // records from an earlier check stay in place.
                if (projects && StepProblemOnService(*projects, guid, related).isEmpty() && FetchConversions(guid, records))
                    found->insert(guid, records);
            }
        },
        [this, found] {
            m_allAsked = false;
            for (auto records = found->cbegin(); records != found->cend(); ++records) {
                // Collected only because TakeConversions requires it; the converted models are not
                // listed anew here.
                QStringList replaced;
                TakeConversions(records.key(), records.value(), replaced);
            }
            RefreshCardTips();
        });
}

// The upload state counts only for a project in step; an unanswered one (3) keeps nothing from the conversion.
QString CServiceConvertMgr::StepProblemOnService(CProjectMgr& projects, const QString& guid,
                                                 const QSet<QString>& related) {
    // Starts as "not on the server", so a request that sets no status counts as out of step.
    int status = 0;
    projects.GetProjStatus(guid, related, status);
    int upload = 3;
    if (status == 1 || status == 3) projects.GetUploadStatus(guid, upload);
    return StepProblem(guid, status, upload);
}

// Runs work as a project task in the home's scope and done after it. The task itself is reported
// as a success in any case, so work has to put its failures into the answer both functions share.
// After a cancelled task done is not called.
void CServiceConvertMgr::StartTask(const std::function<void()>& work, const std::function<void()>& done) {
    QORA::ProjectTasks::getInstance()->start(
        QString::fromLatin1(CAsyncWorker::kScope), this,
        [work](QORA::TaskControl&) {
            work();
            return QORA::TaskResult::success();
        },
        [done](const QORA::TaskResult& result) {
            if (!result.cancelled) done();
        });
}

void CServiceConvertMgr::RefreshCardTips() {
    if (CGridViewController* cards = CHomeApp::GetInstance().GetMgr<CGridViewController>())
        cards->RefreshConvertTips();
}

void CServiceConvertMgr::OnConvertTimerOut() {
    CheckAllProjects();
    // Restarted after the check has opened its projects, so the time this takes is not part of the
    // interval.
    m_allProjectsTimer.start(kAllProjectsMs);
}

void CServiceConvertMgr::OnCurBimProjTimerOut() {
    if (m_curBimProj.isEmpty()) return;
    // Marked as a poll, so it is dropped rather than repeated when a query is already running.
    RefreshCurBimProjInTask(true);
    m_openProjectTimer.start(kOpenProjectMs);
}

// Ends early once clearCurBimProj has emptied the project and the tracked id.
void CServiceConvertMgr::OnProcessTimerOut() {
    if (m_curBimProj.isEmpty() || m_curVxmId.isEmpty()) return;
    UpdateProcessInTask();
    m_progressTimer.start(kProgressMs);
}

// Describes a new local job in state 1, waiting for repackaging. The path "C:/models/Tower.VXM"
// gives the name "Tower"; another ending stays part of the name. Only "/" separates folders here.
CServiceConvertMgr::TVxmConvertInfo CServiceConvertMgr::MakeLocalRecord(const QString& strPath) const {
    TVxmConvertInfo record;
    QString name = strPath.mid(strPath.lastIndexOf('/') + 1);
    if (name.endsWith(".vxm", Qt::CaseInsensitive)) name.chop(4);
    record.name = name;
    record.bimProj = m_curBimProj;
    record.state = 1;
    // The job's identity until the service gives it an id: the queues, the signals and the row all
    // use it.
    record.aliasGuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    record.vxmPath = strPath;
    return record;
}

// The record and the row exist before the job is queued, because the upload manager's signals are
// matched by alias and one for an unknown alias is ignored.
void CServiceConvertMgr::AddLocalJob(const TVxmConvertInfo& record) {
    m_localJobs[record.bimProj].append(record);
    m_model->AddData(MakeConvertData(record));
    m_uploadMgr.AddRepackage(
        {record.bimProj, record.aliasGuid, record.oldModelId, record.vxmPath, record.convertType});
}

void CServiceConvertMgr::addVxmModel(QString strPath, int convertType) {
    if (m_curBimProj.isEmpty()) return;
    TVxmConvertInfo record = MakeLocalRecord(PagePathToLocal(strPath));
    record.convertType = convertType;
    AddLocalJob(record);
}

void CServiceConvertMgr::updateVxmModel(QString strPath, QString vxmProj, int convertType) {
    if (m_curBimProj.isEmpty()) return;
    TVxmConvertInfo record = MakeLocalRecord(PagePathToLocal(strPath));
    // Keeps the old model hidden in later refreshes too, since TakeProject leaves out models that
    // a job replaces.
    record.oldModelId = vxmProj;
    record.convertType = convertType;
    QList<TVxmConvertInfo>& converted = m_convertedModels[m_curBimProj];
    const auto replaced = std::find_if(converted.begin(), converted.end(),
                                       [&](const TVxmConvertInfo& model) { return model.id == vxmProj; });
    // Taken out of the stored list as well as the rows; otherwise the next RefreshModel would
    // bring the old model back.
    if (replaced != converted.end()) converted.erase(replaced);
    // RemoveData hands the row back to the caller. It is deleted later because the page may still
    // be using it during this call.
    if (CVxmConvertData* replaced = m_model->RemoveData(vxmProj)) replaced->deleteLater();
    AddLocalJob(record);
}

void CServiceConvertMgr::delVxmModel(QString vxmGuid) {
    QList<TVxmConvertInfo>& jobs = m_localJobs[m_curBimProj];
    const auto job = std::find_if(jobs.begin(), jobs.end(),
                                  [&](const TVxmConvertInfo& record) { return record.aliasGuid == vxmGuid; });
    // A guid that is no local alias is taken as the id of a conversion on the service and
    // cancelled there.
    if (job == jobs.end()) return StartDeletes(vxmGuid, {vxmGuid});
    // The record goes before the queue entry, so a signal that still arrives for this job finds
    // nothing to change.
    jobs.erase(job);
    m_uploadMgr.RemoveByAlias(vxmGuid);
    if (CVxmConvertData* row = m_model->RemoveData(vxmGuid)) row->deleteLater();
    // Nothing is cancelled on the service for a local job; the call refreshes the project and
    // reports the end to the page.
    StartDeletes(vxmGuid, {});
}

void CServiceConvertMgr::delAllVxmModel() {
    const QString bimProj = m_curBimProj;
    // take also removes the jobs from the map. Rows of service conversions stay until the answer
    // after the deletion replaces them.
    for (const TVxmConvertInfo& job : m_localJobs.take(bimProj))
        if (CVxmConvertData* row = m_model->RemoveData(job.aliasGuid)) row->deleteLater();
    m_uploadMgr.RemoveByBimProj(bimProj);
    QStringList ids;
    for (const TVxmConvertInfo& record : m_serverConverts.value(bimProj)) ids.append(record.id);
    // An empty guid in deleteFinished stands for the deletion of all models.
    StartDeletes(QString(), ids);
}

// Cancels the given conversions, fetches the project again and reports with deleteFinished. With
// no open project, nothing is asked and the signal comes at once.
void CServiceConvertMgr::StartDeletes(const QString& vxmGuid, const QStringList& cancelled) {
    const QString bimProj = m_curBimProj;
    if (bimProj.isEmpty()) {
        emit deleteFinished(vxmGuid, true, QString());
        return;
    }
    struct DeleteAnswer {
        QStringList failures;
        ProjectAnswer project;
    };
    auto answer = std::make_shared<DeleteAnswer>();
    StartTask(
        [answer, bimProj, cancelled] {
            // A failure does not stop the loop: the remaining ids are still tried and the reasons
            // are collected, each read right after its own call.
            for (const QString& id : cancelled)
                if (!VXMApi::delVxmConvert(id)) answer->failures.append(VXMApi::lastFailure());
            answer->project = FetchProject(bimProj);
        },
        [this, answer, bimProj, vxmGuid] {
            QString reason;
            if (bimProj == m_curBimProj && !TakeProject(bimProj, answer->project))
                reason = QStringLiteral("刷新失败：") + answer->project.reason;
            // The reason of a failed deletion takes precedence over that of a failed refresh.
            if (!answer->failures.isEmpty())
                reason = QStringLiteral("删除失败：") + answer->failures.join(QStringLiteral("；"));
            // Has to follow TakeProject, which clears the dialog's failure when it succeeds and
            // would wipe out the reason of a failed deletion.
            if (bimProj == m_curBimProj) SetDialogFailure(reason);
            emit deleteFinished(vxmGuid, reason.isEmpty(), reason);
        });
}

void CServiceConvertMgr::clearCurBimProj() {
    // Emptied first, so answers still on their way for this project no longer reach the dialog.
    const QString bimProj = std::exchange(m_curBimProj, QString());
    m_curVxmId.clear();
    SetDialogFailure({});
    if (bimProj.isEmpty()) return;
    // Empty when the request fails, and then the records known so far are kept. Only the
    // conversions are fetched, as the card tips need no models.
    auto records = std::make_shared<std::optional<QList<TVxmConvertInfo>>>();
    StartTask(
        [bimProj, records] {
            QList<TVxmConvertInfo> found;
            if (FetchConversions(bimProj, found)) *records = found;
        },
        [this, bimProj, records] {
            QStringList replaced;
            if (*records) TakeConversions(bimProj, **records, replaced);
            RefreshCardTips();
            if (CEditorControl* control = CHomeApp::GetInstance().GetMgr<CEditorControl>()) control->RefreshAllStates();
        });
}

// Looks into the lists because a project's entry remains in the map after its last job is gone.
// Failed jobs keep their record, so they count here as well.
bool CServiceConvertMgr::hasUploadingProj() {
    return std::any_of(m_localJobs.begin(), m_localJobs.end(),
                       [](const QList<TVxmConvertInfo>& jobs) { return !jobs.isEmpty(); });
}

// visit gets the stored record itself and may change it, but it must not add or remove jobs while
// the lists are being walked.
void CServiceConvertMgr::ForEachLocalRecord(const std::function<void(TVxmConvertInfo&, int)>& visit) {
    for (auto jobs = m_localJobs.begin(); jobs != m_localJobs.end(); ++jobs)
        for (int index = 0; index < jobs->size(); ++index) visit((*jobs)[index], index);
}

// The result rests on key, so callers pass it in empty. Jobs are only added for an open project,
// so a job that is found always has a key that is not empty.
bool CServiceConvertMgr::FindLocal(const QString& aliasGuid, QString& key, int& index) {
    for (auto jobs = m_localJobs.constBegin(); jobs != m_localJobs.constEnd(); ++jobs)
        for (int at = 0; at < jobs->size(); ++at)
            if (jobs->at(at).aliasGuid == aliasGuid) {
                key = jobs.key();
                index = at;
            }
    return !key.isEmpty();
}

// Changes the stored record first, then the row if its project is open. A project opened later
// gets the state from the record. A call without a reason clears the old one.
void CServiceConvertMgr::SetLocalState(const QString& aliasGuid, int state, const QString& reason) {
    QString key;
    int index = 0;
    if (!FindLocal(aliasGuid, key, index)) return;
    TVxmConvertInfo& record = m_localJobs[key][index];
    record.state = state;
    record.reason = reason;
    if (key != m_curBimProj) return;
    CVxmConvertData* item = m_model->FindData(aliasGuid);
    SetConvertDataState(state, item);
    if (item) item->setReason(reason);
}

void CServiceConvertMgr::OnRepackageStartNty(QString aliasGuid) {
    SetLocalState(aliasGuid, 2);
}

void CServiceConvertMgr::OnRepackageFinishedNty(QString aliasGuid, bool bSuccess, QString reason) {
    if (!bSuccess) qWarning().noquote() << "repackaging " + aliasGuid + " failed: " + reason;
    // Success leads to 3, waiting for upload, and failure to 7. The job stays in the list in both
    // cases.
    SetLocalState(aliasGuid, bSuccess ? 3 : 7, reason);
}

void CServiceConvertMgr::OnUploadStartNty(QString aliasGuid) {
    SetLocalState(aliasGuid, 4);
}

void CServiceConvertMgr::OnUploadFinishedNty(QString aliasGuid, QString, bool bSuccess, QString reason) {
    QString key;
    int index = 0;
    if (!FindLocal(aliasGuid, key, index)) return;
    if (bSuccess) {
        // The model is on the service now; the next refresh lists its conversion.
        m_localJobs[key].removeAt(index);
    } else {
        qWarning().noquote() << "upload " + aliasGuid + " failed: " + reason;
        // A failed job keeps its record and row, so the reason remains visible until the job is
        // deleted.
        SetLocalState(aliasGuid, 8, reason);
    }
    // Not marked as a poll, so it is repeated after a query that was already running when the
    // upload ended.
    if (key == m_curBimProj) RefreshCurBimProjInTask();
}

void CServiceConvertMgr::OnSortChanged(bool isRepackageChanged, bool isUploadChanged) {
    QStringList repackage;
    QStringList upload;
    // A queue that did not change stays an empty list here, so its jobs are not found and keep
    // their place.
    if (isRepackageChanged) m_uploadMgr.GetRepackageAliases(repackage);
    if (isUploadChanged) m_uploadMgr.GetUploadAliases(upload);
    ForEachLocalRecord([&](TVxmConvertInfo& record, int) {
        for (const QStringList* queue : {&repackage, &upload}) {
            // Places count from 0 in each queue. With a and b waiting for repackaging and c for
            // upload, a gets 0, b gets 1 and c gets 0. A job found in both lists ends with its
            // upload place.
            const int place = queue->indexOf(record.aliasGuid);
            if (place < 0) continue;
            record.sort = place;
            if (record.bimProj != m_curBimProj) continue;
            if (CVxmConvertData* item = m_model->FindData(record.aliasGuid)) item->setSort(place);
        }
    });
}

// Gives each project one number per conversion, added to what out already holds. Records in states
// 9, 6 and 5, the last with sort 4, become ConvertFailed, 0 and 4. A queued one with a negative
// sort is only logged, and projects without records get no entry.
void CServiceConvertMgr::GetConvertInfo(QMap<QString, QList<int>>& out) const {
    for (auto records = m_serverConverts.constBegin(); records != m_serverConverts.constEnd(); ++records) {
        for (const TVxmConvertInfo& record : *records) {
            if (record.state == kConvertFailedOnService) {
                out[records.key()].append(CGridViewListModel::ConvertFailed);
            } else if (record.state != kQueuedOnService) {
                out[records.key()].append(0);
            } else if (record.sort < 0) {
                qDebug().noquote() << "CServiceConvertMgr::GetConvertInfo vxm convert failed guid:" +
                                          record.id;
            } else {
                out[records.key()].append(record.sort);
            }
        }
    }
}

}  // namespace HalvoEditor
