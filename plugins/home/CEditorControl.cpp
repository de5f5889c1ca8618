/*
 * Runs the home page's project operations and keeps its cards and the left tree in step with the
 * local registry, the model database and the service. A slot checks its conditions, asks the
 * service in a task, decides in that task's callback and hands long work to CAsyncWorker, whose
 * result comes back in one of the finish methods. Reserve and FinishOperation bracket an operation
 * through m_running, m_runningGuid and m_busy, which the state refreshes and the refusal tips
 * read. A worker due during a full refresh waits in m_afterRefresh. Init has to run before
 * RegisterContext, which hands the objects made there to QML.
 */
#include "plugins/home/CEditorControl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtDebug>

#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "framework/editorshared/VXMApi.h"
#include "framework/kernel/ProjectTasks.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/home/AppDataFiles.h"
#include "plugins/home/CAdministrativeRegion.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/CGridViewController.h"
#include "plugins/home/CGridViewData.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CInfoCardController.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CMessageBoxMgr.h"
#include "plugins/home/CPanelModel.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/CStateRefreshWorker.h"
#include "plugins/home/CTabMgr.h"
#include "plugins/home/HomeKeys.h"
#include "plugins/home/ProjectRequests.h"
#include "plugins/home/ServerProjRecords.h"

namespace HalvoEditor {

namespace {

// The server's upload states as GetUploadStatus gives them.
constexpr int kUploadFailed = 1;
// The methods below start from 3 when they have no status. It matches none of these three
// constants, so it takes the default branch and the operation goes on to its next check.
constexpr int kUploading = 2;
constexpr int kConverting = 4;

const QString kTipTitle = QStringLiteral("提示");

// Looked up on each call and may be null, so callers test it before use.
CLocalProjectInfoMgr* HomeRegistry() { return CHomeApp::GetInstance().GetMgr<CLocalProjectInfoMgr>(); }

HalvoSDK::IProjectInfoMgr* HomeSdkProjects() {
    HalvoSDK::IHalvoSDKPlugin* sdk = CHomeApp::GetInstance().GetSDKPlugin();
    return sdk ? sdk->GetProjectInfoMgr() : nullptr;
}

// Without a registry the list is empty, so callers can loop over the result without a test of
// their own.
QStringList SubProjects(const QString& guid) {
    CLocalProjectInfoMgr* registry = HomeRegistry();
    return registry ? registry->GetSubProjGuids(guid) : QStringList();
}

}  // namespace

CEditorControl::CEditorControl() = default;

CEditorControl::~CEditorControl() = default;

// The panel and the two manager handles come before LoadLocalProjects, which adds no cards or rows
// while one of them is absent. The unique connection keeps a second Init from handling
// serverProjectsLoaded twice.
void CEditorControl::Init() {
    emit loginNameChanged();
    m_panel = new CPanelModel(this);
    m_projects = CHomeApp::GetInstance().GetMgrHandle<CProjectMgr>();
    m_cards = CHomeApp::GetInstance().GetMgrHandle<CGridViewController>();
    if (CProjectMgr* projects = Projects())
        connect(projects, &CProjectMgr::serverProjectsLoaded, this, &CEditorControl::onServerProjects,
                Qt::UniqueConnection);
    m_panel->InitTreeMode();
    LoadLocalProjects();
    m_regions = std::make_unique<CAdministrativeRegion>();
    m_regions->LoadCountryRegions();
}

void CEditorControl::RegisterContext(QQmlContext* context) {
    // Makes the type name known to QML under module CPanelModel 1.0; the instance the page uses is
    // the one made in Init.
    qmlRegisterType<CPanelModel>("CPanelModel", 1, 0, "CPanelModel");
    context->setContextProperty("leftPanelModel", QVariant::fromValue(m_panel));
    context->setContextProperty("editorControl", this);
    // The context does not take ownership: m_regions stays with this object and must outlive the
    // page's use of it.
    context->setContextProperty("regionModel", m_regions.get());
}

// Gives registered local projects a card and a tree row, then starts the periodic refresh. The
// timer starts even when the registry or the cards are absent, as RefreshAllStates makes that test
// again on each tick.
void CEditorControl::LoadLocalProjects() {
    CLocalProjectInfoMgr* registry = HomeRegistry();
    if (registry && Cards() && m_panel) {
        for (const HalvoSDK::TLocalProjInfo& entry : registry->GetLocalProjects()) {
            const QString guid = QString::fromStdWString(entry.guid);
            const QString name = QString::fromStdWString(entry.name);
            // The presence of the key decides, not its value: an entry that holds it with an empty
            // text still counts as needing the upgrade.
            const bool upgrade = entry.customMap.count(CUSTOM_NEED_UPGRADE) != 0;
            if (upgrade)
                Cards()->AddUpgradeCard(guid, name);
            else
                Cards()->AddProjectCard(guid);
            // The tree may already hold the project, for example from the service's list. Its row
            // is then refreshed, not added a second time.
            if (m_panel->Contains(guid)) {
                Refresh(guid);
            } else if (upgrade) {
                m_panel->AddUpgradeProject(guid, name);
            } else {
                m_panel->AddProject(guid);
            }
        }
    }
    connect(&m_refreshTimer, &QTimer::timeout, this, &CEditorControl::OnRefreshTimer, Qt::UniqueConnection);
    m_refreshTimer.start(kRefreshMs);
    // The first states are asked for now, so that the page does not wait a whole timer interval
    // for them.
    RefreshAllStates();
}

void CEditorControl::OnRefreshTimer() { RefreshAllStates(); }

// The service is asked in a task so that the window goes on; what it
// finds is shown when no operation started meanwhile.
void CEditorControl::RefreshAllStates() {
    // A tick is dropped, not queued, while an operation or an earlier refresh is under way; a
    // later tick asks again.
    if (m_busy || m_refreshing || !Cards() || !Projects()) return;
    QStringList guids;
    Cards()->GetAllGuids(guids);
    // Registered projects without a card are added to the query too, since their tree rows also
    // show a state. The contains test keeps a GUID from being asked twice.
    if (CLocalProjectInfoMgr* registry = HomeRegistry())
        for (const QString& guid : registry->GetLocalGuids())
            if (!guids.contains(guid)) guids.append(guid);
    std::vector<CStateRefreshWorker::Query> queries;
    // The related projects are gathered before the task starts and travel with it by copy, so the
    // task needs neither the cards nor the tree.
    for (const QString& guid : guids) queries.push_back({guid, Projects()->StateRelatedProjects(guid)});
    m_refreshing = true;
    StartHomeTask(
        [queries](QORA::TaskControl&) { return CStateRefreshWorker::Run(queries); },
        [this](const QORA::TaskResult& result) {
            // A failed result goes this way as well, so m_refreshing is cleared and a waiting
            // operation still starts.
            if (!result.cancelled) return onStatesReady(result.value.toMap());
            // The project manager ends: an operation waiting for the refresh does not start.
            m_refreshing = false;
            if (!m_afterRefresh) return;
            m_afterRefresh = nullptr;
            // StartWorker reserved the operation before it had to wait, so the reservation must be
            // given back here or later operations would be refused.
            FinishOperation();
        });
}

// Ends a full refresh. A waiting operation goes first and the states just found are dropped, since
// that operation will change them; its end refreshes the project again.
void CEditorControl::onStatesReady(QVariantMap states) {
    m_refreshing = false;
    if (m_afterRefresh) {
        // The function is taken out and the member cleared before the call, as a moved-from
        // std::function need not be empty and a left-over one would start the operation again
        // after the next refresh.
        const std::function<void()> start = std::move(m_afterRefresh);
        m_afterRefresh = nullptr;
        start();
        return;
    }
    // An operation may have been reserved while the service was asked, without waiting in
    // m_afterRefresh, for example during its own status question. Its card must keep showing what
    // it set.
    if (m_busy) return;
    for (auto state = states.begin(); state != states.end(); ++state) {
        Cards()->SetCardStateType(state.key(), state.value().toInt());
        m_panel->SetStateImage(state.key(), state.value().toInt());
    }
}

// True means that the user has been told and the caller must stop. Without a tab manager the
// project counts as not open.
bool CEditorControl::RefuseWhileOpen(const QString& guid, const QString& name) {
    CTabMgr* tabs = CHomeApp::GetInstance().GetMgr<CTabMgr>();
    if (!tabs || !tabs->IsTabOpen(guid)) return false;
    Tip(QStringLiteral("工程“%1”正在编辑中，请先关闭它的编辑页").arg(name));
    return true;
}

void CEditorControl::Tip(const QString& text) {
    if (CMessageBoxMgr* boxes = CHomeApp::GetInstance().GetMgr<CMessageBoxMgr>()) emit boxes->sigShowTip(kTipTitle, text);
}

// True means that a tip has been shown and the caller must stop. Callers therefore put this test
// after their silent ones, so that the tip appears just when the request would otherwise have gone
// on.
bool CEditorControl::RefuseWhileRunning() {
    switch (m_running) {
    case RunNone:
        return false;
    case RunDownload:
        Tip(QStringLiteral("工程下载中，请稍后重试"));
        return true;
    case RunUpload:
        Tip(QStringLiteral("工程上传中，请稍后重试"));
        return true;
    case RunUpdate:
        Tip(QStringLiteral("工程更新中，请稍后重试"));
        return true;
    // An upgrade has no case of its own and is reported here.
    default:
        Tip(QStringLiteral("工程升级中，请稍后重试"));
        return true;
    }
}

// Reserves the operation, runs the given kind of CAsyncWorker in a task and passes its outcome to
// done. The done method must call FinishOperation itself; only the cancelled case is closed here.
void CEditorControl::StartWorker(int running, int kind, const QString& guid,
                                 void (CEditorControl::*done)(QString, bool, QString)) {
    // Reserved before the possible wait for the refresh, so that a click during the wait is met
    // with the tip of the waiting operation.
    Reserve(running, guid);
    const auto start = [this, kind, guid, done] {
        StartHomeTask(
            [kind, guid](QORA::TaskControl&) { return CAsyncWorker::Run(kind, guid); },
            [this, guid, done](const QORA::TaskResult& result) {
                // Cancelled only when the project manager ends: nothing is left to show.
                if (result.cancelled)
                    FinishOperation();
                else
                    (this->*done)(guid, result.ok, result.reason);
            });
    };
    // The refresh asks the same model database: the operation starts once it has returned.
    if (m_refreshing)
        m_afterRefresh = start;
    else
        start();
}

void CEditorControl::Refresh(const QString& guid) {
    // A tab that ends while the home quits finds the model database gone.
    if (!m_panel || !Cards() || !Projects() || !Projects()->IsOpen()) return;
    // Row and card are brought up to date at once from local data; the service's state follows
    // later through RefreshState.
    m_panel->UpdateProject(guid);
    Cards()->RefreshCard(guid);
    RefreshState(guid);
}

// The service is asked in a task. A local project's card shows the family as
// changed when a sub-project was changed locally; the tree row shows its own state.
void CEditorControl::RefreshState(const QString& guid) {
    CProjectMgr* projects = Projects();
    std::vector<CStateRefreshWorker::Query> queries{{guid, projects->StateRelatedProjects(guid)}};
    // A project that cannot be opened or still needs its upgrade is not treated as local: its row
    // gets a state, while its card and sub-projects are left out.
    const bool local = projects->GetProj(guid) && !projects->NeedUpgrade(guid);
    QStringList subs;
    for (const QString& sub : local ? SubProjects(guid) : QStringList()) {
        // Sub-projects that cannot be opened are skipped here and so have no say in the family's
        // state below.
        if (!projects->GetProj(sub)) continue;
        subs << sub;
        queries.push_back({sub, projects->StateRelatedProjects(sub)});
    }
    StartHomeTask([queries](QORA::TaskControl&) { return CStateRefreshWorker::Run(queries); },
                  [this, guid, local, subs](const QORA::TaskResult& result) {
                      // An operation on the project shows its own state; its end refreshes it again.
                      if (result.cancelled || !Cards() || !m_panel || (m_busy && m_runningGuid == guid)) return;
                      // A state the service did not tell reads as local only, as it always did.
                      const QVariantMap states = result.value.toMap();
                      const int own = states.value(guid, CGridViewData::ST_LocalState).toInt();
                      m_panel->SetStateImage(guid, own);
                      if (!local) return;
                      int family = own;
                      // One changed sub-project is enough: with an own state of ST_UpdateState and
                      // one sub-project in ST_ModifyState the row shows ST_UpdateState and the
                      // card ST_ModifyState.
                      for (const QString& sub : subs)
                          if (states.value(sub).toInt() == CGridViewData::ST_ModifyState)
                              family = CGridViewData::ST_ModifyState;
                      Cards()->SetCardStateType(guid, family);
                  });
}

// Gives the reservation back. It has to come before a follow-up step that calls
// RefuseWhileRunning, or the operation would refuse itself.
void CEditorControl::FinishOperation() {
    m_running = RunNone;
    m_runningGuid.clear();
    m_busy = false;
}

// The service is asked in a task while the window goes on: the value is
// {"upload": upload status} and, for a local project, {"state": its state}.
void CEditorControl::AskUploadStatus(const QString& guid, const std::function<void(const QORA::TaskResult&)>& next) {
    // Whether the project is local and what it relates to is settled before the task, which then
    // works on copies.
    const bool local = Projects()->GetProj(guid) != nullptr;
    const QSet<QString> related = local ? Projects()->StateRelatedProjects(guid) : QSet<QString>();
    StartHomeTask(
        [guid, local, related](QORA::TaskControl&) {
            CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
            int upload = 3;
            if (!projects) return QORA::TaskResult::failure(QString());
            // Without an upload status the whole question fails and next sees the reason. The
            // project's state is less strict: the result of that request is not tested, and the
            // value starts as ST_LocalState.
            if (!projects->GetUploadStatus(guid, upload)) return QORA::TaskResult::failure(projects->GetLastError());
            QVariantMap found{{"upload", upload}};
            int state = CGridViewData::ST_LocalState;
            if (local) {
                projects->GetProjStatus(guid, related, state);
                found.insert("state", state);
            }
            return QORA::TaskResult::success(found);
        },
        [this, next](const QORA::TaskResult& result) {
            // The caller has reserved the operation and next will not run, so the reservation is
            // released here. In the other case next has to release it, as DownloadFromTree and
            // SyncAfterStatus do first.
            if (result.cancelled)
                FinishOperation();
            else
                next(result);
        });
}

// Downloads a project of the tree that has no card yet; one with a card is ignored without a tip.
void CEditorControl::slotTreeDblClick(QString projGuid) {
    if (!Projects() || !Cards() || Cards()->IsContain(projGuid) || RefuseWhileRunning()) return;
    Reserve(RunDownload, projGuid);
    AskUploadStatus(projGuid, [this, projGuid](const QORA::TaskResult& status) { DownloadFromTree(projGuid, status); });
}

// The three fields belong together: m_running picks the tip, m_runningGuid tells late answers
// which project is being worked on, and m_busy holds back the full refresh.
void CEditorControl::Reserve(int running, const QString& guid) {
    m_running = running;
    m_runningGuid = guid;
    m_busy = true;
}

void CEditorControl::DownloadFromTree(const QString& projGuid, const QORA::TaskResult& status) {
    // Frees the reservation made for the status question; StartWorker makes a new one if the
    // download goes ahead.
    FinishOperation();
    // Tested again, because the page may have gone or a card may have been added while the service
    // was asked.
    if (!Projects() || !Cards() || Cards()->IsContain(projGuid)) return;
    // A status that could not be read counts as 3 and does not stop the download; the download
    // then reports its own error.
    switch (status.ok ? status.value.toMap().value("upload").toInt() : 3) {
    case kUploadFailed:
        Tip(QStringLiteral("服务器本工程已上传失败，请先强制上传"));
        return;
    case kUploading:
        Tip(QStringLiteral("服务器本工程正在上传中，请稍后再试"));
        return;
    case kConverting:
        Tip(QStringLiteral("服务器本工程正在转换中，请稍后再试"));
        return;
    default:
        break;
    }
    // A project not yet downloaded has no local name, so the upgrade card takes the name from the
    // service's list.
    const TServerProj server = Projects()->FindServerProject(projGuid);
    if (Projects()->NeedUpgrade(projGuid))
        Cards()->AddUpgradeCard(projGuid, QString::fromStdWString(server.name));
    else
        Cards()->AddProjectCard(projGuid);
    Cards()->SetCardStateType(projGuid, CGridViewData::ST_LocalState);
    Cards()->SetCardDealState(projGuid, CGridViewData::DS_DownloadState);
    CLocalProjectInfoMgr* registry = HomeRegistry();
    if (registry && registry->IsLocalProject(projGuid)) {
        Refresh(projGuid);
        return;
    }
    StartWorker(RunDownload, CAsyncWorker::DownLoad, projGuid, &CEditorControl::onDownloadFinished);
}

void CEditorControl::slotProjectDblClick(QString projGuid) {
    if (projGuid.isEmpty()) return;
    if (CTabMgr* tabs = CHomeApp::GetInstance().GetMgr<CTabMgr>()) tabs->openTab(projGuid);
}

void CEditorControl::slotCreateProject() {
    CInfoCardController* card = CHomeApp::GetInstance().GetMgr<CInfoCardController>();
    if (!card || !Projects()) return;
    // The model database makes the project from the card's data. Card, tree row and registry entry
    // follow only when that worked, so a failure leaves no trace on the page.
    ZKSmartDB::IZKDBProj* project = Projects()->CreateProject(card->GetProjInfo());
    if (!project) return;
    const QString guid = TextOf(project->GetGuid());
    Cards()->AddProjectCard(guid);
    m_panel->AddProject(guid);
    if (CLocalProjectInfoMgr* registry = HomeRegistry()) registry->AddLocalProject(guid);
    // A service that cannot be asked about the new project has not taken it: the project is local only.
    const QString name = QString::fromStdWString(project->GetName());
    AskState(guid, [this, guid, name](const QORA::TaskResult& result) {
        if (result.ok) {
            Cards()->SetCardStateType(guid, result.value.toInt());
            m_panel->SetStateImage(guid, result.value.toInt());
            return;
        }
        // An empty reason is a refusal by the service, the expected answer for a project it has
        // never seen, and needs no tip. Only a missing answer is reported to the user.
        if (result.reason.isEmpty()) return;
        qWarning().noquote() << "project " + guid + " is kept local only: " + result.reason;
        Tip(QStringLiteral("无法连接服务器，工程“%1”只保存在本地，上传后服务器才有本工程。<br/>原因：%2")
                .arg(name, result.reason));
    });
}

// A failure's reason is why the service gave no answer; empty when it
// answered with a refusal of its own.
void CEditorControl::AskState(const QString& guid, const std::function<void(const QORA::TaskResult&)>& next) {
    // Gathered before the task and copied into it, as for the other state questions.
    const QSet<QString> related = Projects()->StateRelatedProjects(guid);
    StartHomeTask(
        [guid, related](QORA::TaskControl&) {
            CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
            int state = CGridViewData::ST_LocalState;
            if (!projects) return QORA::TaskResult::failure(QString());
            if (projects->GetProjStatus(guid, related, state)) return QORA::TaskResult::success(state);
            // Read right after the failed request and in the same task, so that the reason belongs
            // to this question.
            const QString reason = projects->LastServiceError();
            return QORA::TaskResult::failure(reason);
        },
        [this, next](const QORA::TaskResult& result) {
            // When the page is going, next is not called at all. A caller must therefore not hold
            // a reservation across this question, as nothing here would release it.
            if (!result.cancelled && Cards() && m_panel && Projects()) next(result);
        });
}

QString CEditorControl::ServiceFailure() const {
    const CProjectMgr* projects = Projects();
    const QString reason = projects ? projects->LastServiceError() : QString();
    return reason.isEmpty() ? QStringLiteral("服务器没有应答") : reason;
}

// The plain request is not forced; UploadAfterStatus can still turn it into a full upload.
void CEditorControl::slotUploadProject(QString projGuid) { slotUploadProject(projGuid, false); }

// What the upload depends on is asked in a task while the card shows the
// upload; a refusal puts the card back.
void CEditorControl::slotUploadProject(QString projGuid, bool bForceUpdate) {
    // First of two steps: it collects what the decision needs, while UploadAfterStatus decides and
    // starts the worker.
    if (!Projects() || !Cards()) return;
    ZKSmartDB::IZKDBProj* project = Projects()->GetProj(projGuid);
    if (!project || RefuseWhileRunning()) return;
    CProjectMgr* projects = Projects();
    std::vector<CStateRefreshWorker::Query> subs;
    for (const QString& sub : SubProjects(projGuid))
        if (projects->GetProj(sub)) subs.push_back({sub, projects->StateRelatedProjects(sub)});
    const CStateRefreshWorker::Query own{projGuid, projects->StateRelatedProjects(projGuid)};
    // The type is read into a plain flag now, so that the task holds no pointer to the project,
    // which may be closed meanwhile.
    const bool cim = project->GetType() == L"CIM";
    const QString appId = QCoreApplication::instance()->property("appID").toString();
    Reserve(RunUpload, projGuid);
    Cards()->SetCardDealState(projGuid, CGridViewData::DS_UploadState);
    StartHomeTask(
        [own, subs, cim, appId](QORA::TaskControl&) {
            return QORA::TaskResult::success(UploadConditions(own, subs, cim, appId));
        },
        [this, projGuid, bForceUpdate](const QORA::TaskResult& result) {
            // The reservation covered just the question. It is released before UploadAfterStatus,
            // whose own RefuseWhileRunning would otherwise stop this very upload.
            FinishOperation();
            if (Cards()) Cards()->SetCardDealState(projGuid, CGridViewData::DS_NonState);
            if (!result.cancelled) UploadAfterStatus(projGuid, bForceUpdate, result.value.toMap());
        });
}

// Runs inside the task and returns its findings as a map: "upload" whenever the project manager
// exists, then "state" and "pendingSub", and "refusal" with "reason" when the application may not
// upload.
QVariantMap CEditorControl::UploadConditions(const CStateRefreshWorker::Query& own,
                                             const std::vector<CStateRefreshWorker::Query>& subs, bool cim,
                                             const QString& appId) {
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    if (!projects) return {};
    // A request that fails reads as the defaults, as the window always read them.
    int upload = 3;
    projects->GetUploadStatus(own.guid, upload);
    QVariantMap found{{"upload", upload}};
    // These three statuses settle the matter in UploadAfterStatus without the state, so the
    // remaining requests are spared.
    if (upload == kUploadFailed || upload == kUploading || upload == kConverting) return found;
    int state = CGridViewData::ST_LocalState;
    projects->GetProjStatus(own.guid, own.related, state);
    found.insert("state", state);
    bool pendingSub = false;
    for (const CStateRefreshWorker::Query& sub : subs) {
        int subState = CGridViewData::ST_LocalState;
        projects->GetProjStatus(sub.guid, sub.related, subState);
        // A sub-project that the service lacks or that was changed locally makes the family worth
        // uploading, even when the main project itself is unchanged.
        pendingSub = pendingSub || subState == CGridViewData::ST_LocalState || subState == CGridViewData::ST_ModifyState;
    }
    found.insert("pendingSub", pendingSub);
    // The application's right to upload is asked only for a CIM project that the service does not
    // have yet; one it already knows skips the question.
    if (cim && state == CGridViewData::ST_LocalState) {
        QString msg;
        if (!projects->CanAppIdUpload(appId, msg)) {
            const QString reason = projects->LastServiceError();
            found.insert("refusal", msg);
            // Never stored empty, because UploadAfterStatus takes the presence of "reason" as the
            // sign that the upload must stop.
            found.insert("reason", reason.isEmpty() ? QStringLiteral("服务器没有应答") : reason);
        }
    }
    return found;
}

void CEditorControl::UploadAfterStatus(const QString& projGuid, bool force, const QVariantMap& found) {
    // The answer may be late: the project can have been removed or another operation started since
    // the question was asked.
    if (!Projects() || !Projects()->GetProj(projGuid) || RefuseWhileRunning()) return;
    bool confirm = false;
    switch (found.value("upload", 3).toInt()) {
    // After a failed upload on the service a full one is needed, and the user has to confirm it
    // first.
    case kUploadFailed:
        force = true;
        confirm = true;
        break;
    case kUploading:
        Tip(QStringLiteral("服务器本工程正在上传中，请稍后重试"));
        return;
    case kConverting:
        Tip(QStringLiteral("服务器本工程正在转换中，请稍后重试"));
        return;
    default: {
        // A text from the service itself is shown as it is; without one the user is told that the
        // service could not be reached, along with the reason.
        if (found.contains("reason")) {
            const QString msg = found.value("refusal").toString();
            const QString reason = found.value("reason").toString();
            qWarning().noquote() << "project " + projGuid + " not uploaded: " + (msg.isEmpty() ? reason : msg);
            Tip(msg.isEmpty() ? QStringLiteral("无法连接服务器，工程未上传。<br/>原因：") + reason : msg);
            return;
        }
        const int state = found.value("state").toInt();
        // ST_LocalState and ST_ConflictState need the full upload. With force false,
        // ST_ModifyState goes on as incremental, and so does an unchanged project with pendingSub
        // true.
        if (state == CGridViewData::ST_LocalState || state == CGridViewData::ST_ConflictState) {
            force = true;
        } else if (state != CGridViewData::ST_ModifyState && !found.value("pendingSub").toBool()) {
            return;
        }
        break;
    }
    }
    if (confirm) {
        CMessageBoxMgr* boxes = CHomeApp::GetInstance().GetMgr<CMessageBoxMgr>();
        // A missing message box manager counts as a no: the forced upload does not start
        // unconfirmed.
        if (!boxes || !boxes->ShowCheckBox(QStringLiteral("强制上传"), QStringLiteral("确定强制上传工程？"))) return;
        // Another operation may have started, or the page gone, while the question waited.
        if (RefuseWhileRunning() || !Cards()) return;
    }
    // Set a second time, because the end of the status question put the card back to DS_NonState.
    Cards()->SetCardDealState(projGuid, CGridViewData::DS_UploadState);
    StartWorker(RunUpload, force ? CAsyncWorker::UploadFull : CAsyncWorker::UploadIncremental, projGuid,
                &CEditorControl::onUploadFinished);
}

// Brings a local project up to the service's version. The operation is reserved as an update while
// the status is still being asked.
void CEditorControl::slotSyncProject(QVariant var) {
    const QString guid = var.toString();
    if (!Projects() || !Projects()->GetProj(guid) || RefuseWhileRunning()) return;
    Reserve(RunUpdate, guid);
    AskUploadStatus(guid, [this, guid](const QORA::TaskResult& status) { SyncAfterStatus(guid, status); });
}

void CEditorControl::SyncAfterStatus(const QString& guid, const QORA::TaskResult& status) {
    FinishOperation();
    if (!Projects() || !Projects()->GetProj(guid)) return;
    // Stricter than the download: without a status nothing is updated, and the reason goes to
    // showErrorMsg.
    if (!status.ok) {
        showErrorMsg(QStringLiteral("工程更新失败"), status.reason);
        return;
    }
    const int uploadState = status.value.toMap().value("upload").toInt();
    if (uploadState == kUploadFailed) {
        Tip(QStringLiteral("服务器本工程上传失败，请先强制上传"));
        return;
    }
    if (uploadState == kUploading) {
        Tip(QStringLiteral("服务器本工程正在上传中，请稍后重试"));
        return;
    }
    for (const QString& sub : SubProjects(guid)) Projects()->GetProj(sub);
    // The update goes ahead only when the state is ST_UpdateState; in other states the click has
    // no effect and no tip.
    if (status.value.toMap().value("state").toInt() != CGridViewData::ST_UpdateState) return;
    Cards()->SetCardStateType(guid, CGridViewData::ST_LocalState);
    Cards()->SetCardDealState(guid, CGridViewData::DS_UpDateState);
    StartWorker(RunUpdate, CAsyncWorker::Update, guid, &CEditorControl::onUpdateFinished);
}

// Writes the information card's values into the project, saves them and refreshes the page. The
// card's GUID picks the project, and nothing is written when it cannot be opened.
void CEditorControl::slotProjectInfoUpdate() {
    CInfoCardController* card = CHomeApp::GetInstance().GetMgr<CInfoCardController>();
    if (!card || !Projects()) return;
    const SProjectInfoData record = card->GetProjInfo();
    ZKSmartDB::IZKDBProj* project = Projects()->GetProj(record.guid);
    if (!project) return;
    project->SetName(record.name.toStdWString());
    project->SetType(record.type.toStdWString());
    // The card has no height: the centre keeps its own.
    project->SetGeoCenter({record.longitude.toDouble(), record.latitude.toDouble(), project->GetGeoCenter().GetZ()});
    project->SetConfig(record.templateContent.toStdWString());
    project->SetProj4(record.proj4.toStdWString());
    // Kept as a copy before SetCode overwrites it; the comparison below needs the old value.
    const std::wstring oldCode = project->GetCode();
    project->SetCode(record.code.toStdWString());
    project->SetParam(L"basemap", record.basemap.toStdWString());
    ZKSmartDB::IZKDBProjMgr* db = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    // A new asset code of the project drops its components' codes.
    if (m_isBimKit && !oldCode.empty() && oldCode != record.code.toStdWString()) {
        db->LoadProjComp(project);
        std::vector<ZKSmartDB::IZKDBComp*> comps;
        db->GetCompAry(project, comps, std::wstring());
        for (ZKSmartDB::IZKDBComp* comp : comps)
            if (!comp->GetCode().empty()) comp->SetCode(std::wstring());
    }
    // Sub-projects take over the main project's template, so that the family keeps one
    // configuration.
    for (const QString& sub : SubProjects(record.guid))
        if (ZKSmartDB::IZKDBProj* subProject = Projects()->GetProj(sub))
            subProject->SetConfig(record.templateContent.toStdWString());
    Projects()->SetBelongsRegion(project, record);
    // Saved after the last setter, the region included, so that one save covers the main project
    // and its sub-projects.
    Projects()->SaveChange();
    Cards()->SetCardName(record.guid, record.name);
    Refresh(record.guid);
    // Closed last, since the steps above still use the project, by pointer or through GetProj.
    Projects()->CloseProject(record.guid);
}

void CEditorControl::upgradeProj(QString projGuid) {
    if (!Projects() || !Projects()->NeedUpgrade(projGuid)) return;
    // The mark stays on the card until onUpgradeFinished takes it away, on success and on failure
    // alike.
    Cards()->SetCardUpgrading(projGuid, true);
    StartWorker(RunUpgrade, CAsyncWorker::Sync, projGuid, &CEditorControl::onUpgradeFinished);
}

// The page asks before the data goes; a project open in a tab, or while an
// operation runs, keeps its data.
void CEditorControl::RemoveLocal(const QString& guid, bool deleteData) {
    // Common start of both removal slots: deleteData is false when the project should just leave
    // the local list and true when its files should go too.
    if (!Projects() || !m_panel || guid.isEmpty() || !Projects()->GetProj(guid)) return;
    if (RefuseWhileOpen(guid, QString::fromStdWString(Projects()->GetProj(guid)->GetName()))) return;
    AskState(guid, [this, guid, deleteData](const QORA::TaskResult& state) {
        RemoveAfterState(guid, deleteData, state);
    });
}

// A project only local has no other copy: its data goes with it. Whether it
// is only local is the service's answer (a refusal: it has no such project);
// without an answer it is what the card showed when the page asked the user.
void CEditorControl::RemoveAfterState(const QString& guid, bool deleteData, const QORA::TaskResult& state) {
    ZKSmartDB::IZKDBProj* project = Projects()->GetProj(guid);
    // Asked again, because the user may have opened the project in a tab or removed it while the
    // service was being asked.
    if (!project || RefuseWhileOpen(guid, QString::fromStdWString(project->GetName()))) return;
    // Read before the card and the tree are changed below, as it stands for what the user saw when
    // confirming.
    const int shown = Cards()->CardStateType(guid);
    const bool answered = state.ok || state.reason.isEmpty();
    if (!answered) qWarning().noquote() << "the state of project " + guid + " is the card's: " + state.reason;
    // Three cases: an answer gives its state, a refusal with an empty reason gives ST_LocalState,
    // and no answer gives the state shown on the card.
    const int known = state.ok ? state.value.toInt() : answered ? CGridViewData::ST_LocalState : shown;
    const bool onlyLocal = known == CGridViewData::ST_LocalState;
    // The page asked before it let the data of a project it showed as local go; no other data goes unasked.
    const bool dataGoes = deleteData || (onlyLocal && shown == CGridViewData::ST_LocalState);
    if (dataGoes && RefuseWhileRunning()) return;
    // A project that the service lacks leaves the tree altogether. One it still has keeps its row,
    // ready for a new download, and loses just the state image.
    if (onlyLocal) {
        m_panel->RemoveProject(guid);
        Projects()->RemoveSdkLocalProject(guid);
    } else {
        m_panel->ClearStateImage(guid);
    }
    if (dataGoes) {
        // The card stays when the deletion fails, so that the page goes on showing a project whose
        // data is still there.
        if (Projects()->DeleteLocalProject(guid)) Cards()->RemoveCard(guid);
        return;
    }
    // The data is kept here: only the registry entry and the card go.
    if (CLocalProjectInfoMgr* registry = HomeRegistry()) registry->RemoveLocalProject(guid);
    Cards()->RemoveCard(guid);
}

void CEditorControl::slotRemoveProject(QVariant var) { RemoveLocal(var.toString(), false); }

void CEditorControl::slotDeleteProject(QVariant var) { RemoveLocal(var.toString(), true); }

void CEditorControl::UpdateProjectState(QString strGuid) { Refresh(strGuid); }

// The service is asked in a task; the tree is built again once it answered.
void CEditorControl::reflushProjTree() {
    if (Projects()) Projects()->ReloadServerProjects();
}

// Answers ReloadServerProjects through the signal connected in Init. A failed load leaves the old
// tree standing and shows the reason.
void CEditorControl::onServerProjects(bool loaded, QString reason) {
    if (!m_panel) return;
    if (!loaded) return Tip(QStringLiteral("服务器工程列表加载失败：") + reason);
    m_panel->RebuildTree();
    // The rebuilt rows need their state images, so the states are asked for again after the tree
    // is complete.
    RefreshAllStates();
}

// The project is refreshed however its process ended, since changes may have been saved before the
// end.
void CEditorControl::slotProcessFinsh(int exitCode, const QString& name) {
    (void)exitCode;
    // A project downloaded again after its tab closed is not local yet: its download's end refreshes it.
    if (m_running == RunDownload && m_runningGuid == name) return;
    if (!name.isEmpty()) Refresh(name);
}

void CEditorControl::onDownloadFinished(QString strGuid, bool ret, QString errorString) {
    FinishOperation();
    // Reported before a failed download is deleted below, because the report is skipped once the
    // project can no longer be opened.
    ReportDownloadToSdk(strGuid, ret);
    Cards()->SetCardDealState(strGuid, CGridViewData::DS_NonState);
    if (ret) {
        Refresh(strGuid);
        return;
    }
    showErrorMsg(QStringLiteral("工程下载失败"), errorString);
    Refresh(strGuid);
    Cards()->RemoveCard(strGuid);
    // What a failed download left behind is removed together with its card, so that a double click
    // in the tree can start afresh.
    Projects()->DeleteLocalProject(strGuid);
}

// A demo is downloaded under strGuid and kept under strCloneGuid. On success the card changes over
// to the clone, which is then added to the tree and the registry like a new project.
void CEditorControl::onDownloadDemoFinished(QString strGuid, QString strCloneGuid, bool ret, QString errorString) {
    FinishOperation();
    ReportDownloadToSdk(strGuid, ret);
    if (ret) {
        Cards()->SetCardGuid(strGuid, strCloneGuid);
        if (Projects()->GetProj(strCloneGuid)) {
            m_panel->AddProject(strCloneGuid);
            if (CLocalProjectInfoMgr* registry = HomeRegistry()) registry->AddLocalProject(strCloneGuid);
        }
        Refresh(strCloneGuid);
    } else {
        showErrorMsg(QStringLiteral("工程下载失败"), errorString);
        Cards()->RemoveCard(strGuid);
        Projects()->DeleteLocalProject(strCloneGuid);
    }
    // The downloaded original goes in both cases: after success the clone replaces it, after
    // failure it is a remainder.
    Projects()->DeleteLocalProject(strGuid);
}

// The SDK's reports of the upload and the service's new project list are
// sent in a task; the tip and the tree follow once they are done.
void CEditorControl::onUploadFinished(QString strGuid, bool ret, QString errorString) {
    FinishOperation();
    if (!ret) showErrorMsg(QStringLiteral("工程上传失败"), errorString);
    HalvoSDK::IProjectInfoMgr* sdk = HomeSdkProjects();
    ZKSmartDB::IZKDBProj* project = Projects()->GetProj(strGuid);
    const bool report = sdk && project;
    const QString name = project ? QString::fromStdWString(project->GetName()) : strGuid;
    // Record, sub-project list and bindings are made before the task and copied into it, so the
    // task does not touch the project. Sub-projects "a" and "b" travel as "a,b".
    const HalvoSDK::TSceneProjInfo record = UploadRecord(strGuid);
    const std::wstring subs = SubProjects(strGuid).join(',').toStdWString();
    // The components' codes are the devices bound to the uploaded project.
    QMap<QString, QString> bindings;
    // The codes are read only after a successful upload that can be reported; the short-circuit
    // spares the query otherwise.
    const bool bind = ret && report && Projects()->GetCompCodeMap(strGuid, bindings);
    // Shared by both functions below: the task fills the list and the callback moves it into the
    // project manager, so it must outlive this method.
    auto listed = std::make_shared<std::list<TServerProj>>();
    StartHomeTask(
        [sdk, report, record, subs, ret, bind, bindings, strGuid, listed](QORA::TaskControl&) {
            if (report) sdk->OnUploadProject(record, subs, ret);
            if (bind) sdk->OnUploadSdkProperty(strGuid, bindings);
            QString error;
            if (ret && !CProjectMgr::FetchServerProjects(*listed, error)) return QORA::TaskResult::failure(error);
            return QORA::TaskResult::success();
        },
        [this, strGuid, ret, name, listed](const QORA::TaskResult& result) {
            if (result.cancelled || !Projects()) return;
            // A failed request for the list does not undo the upload: the old list stays, the
            // reason is logged and the user still gets the success tip.
            if (ret && result.ok) Projects()->SetServerProjects(std::move(*listed));
            if (ret && !result.ok)
                qWarning().noquote() << "the list of the service's projects stays as it was: " + result.reason;
            if (ret) Tip(QStringLiteral("工程“%1”已上传到服务器").arg(name));
            Refresh(strGuid);
        });
}

void CEditorControl::onUpdateFinished(QString strGuid, bool ret, QString errorString) {
    FinishOperation();
    HalvoSDK::IProjectInfoMgr* sdk = HomeSdkProjects();
    // Reported while the project is still open, ahead of CloseProject.
    if (sdk && Projects()->GetProj(strGuid)) sdk->OnUpdateProject(strGuid.toStdWString(), ret);
    if (!ret)
        showErrorMsg(QStringLiteral("工程更新失败"), errorString);
    else
        Projects()->CloseProject(strGuid);
    Refresh(strGuid);
    if (m_isBimKit) RefreshAllStates();
}

void CEditorControl::onUpgradeFinished(QString strGuid, bool ret, QString errorString) {
    // Comes before Refresh, because RefreshState drops an answer for a project that still has a
    // running operation.
    FinishOperation();
    Cards()->SetCardUpgrading(strGuid, false);
    Refresh(strGuid);
    if (!ret) showErrorMsg(QStringLiteral("工程升级失败"), errorString);
}

void CEditorControl::ReportDownloadToSdk(const QString& guid, bool ok) {
    HalvoSDK::IProjectInfoMgr* sdk = HomeSdkProjects();
    if (sdk && Projects()->GetProj(guid)) sdk->OnDownloadProject(guid.toStdWString(), ok);
}

// Without the project the record stays empty; onUploadFinished does not send it in that case, as
// its report flag needs the project too.
HalvoSDK::TSceneProjInfo CEditorControl::UploadRecord(const QString& guid) {
    HalvoSDK::TSceneProjInfo record;
    ZKSmartDB::IZKDBProj* project = Projects()->GetProj(guid);
    if (!project) return record;
    record.name = project->GetName();
    record.guid = guid.toStdWString();
    QMap<QString, QString> attrs;
    Projects()->GetExtendedAttr(project, attrs);
    for (auto attr = attrs.begin(); attr != attrs.end(); ++attr)
        record.customMap[attr.key().toStdWString()] = attr.value().toStdWString();
    return record;
}

// The tip shows the given text, while the raw error goes to the log. An empty error means no tip
// at all, just a log entry.
void CEditorControl::showErrorMsg(const QString& text, const QString& errorJson) {
    if (errorJson.isEmpty()) {
        qInfo().noquote() << "CEditorControl::showErrorMsg , errCode.isEmpty" << text;
        return;
    }
    QString shown = text;
    // A reason that is not JSON parses to an empty document, and the tip then shows the text
    // alone.
    const QJsonDocument reply = QJsonDocument::fromJson(errorJson.toUtf8());
    // For example {"code":40014} adds a line asking the user to log in again; other codes add
    // nothing.
    if (!reply.isEmpty() && reply.object().value("code").toInt() == 40014)
        shown += QStringLiteral("<br/>登录已过期,请重新登录!");
    qInfo().noquote() << "CEditorControl::showErrorMsg" << shown << errorJson;
    Tip(shown);
}

QString CEditorControl::getLoginName() const {
    // The name is kept as a property of the application object; when it was never set, the result
    // is an empty string.
    return QCoreApplication::instance()->property("loginName").toString();
}

void CEditorControl::setIsBimKit(bool isBimKit) {
    // No signal for an unchanged value, which keeps QML bindings from running again for nothing.
    if (isBimKit == m_isBimKit) return;
    m_isBimKit = isBimKit;
    emit isBimKitChanged();
}

void CEditorControl::updateProjName(QString projGuid, QString projName) { m_panel->RenameProject(projGuid, projName); }

// The service is asked in a task: the browser opens once it has answered.
void CEditorControl::openWebProj(QString projGuid) {
    if (!Projects()) return;
    const QSet<QString> related = Projects()->StateRelatedProjects(projGuid);
    StartHomeTask(
        [projGuid, related](QORA::TaskControl&) {
            CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
            int state = CGridViewData::ST_LocalState;
            if (projects) projects->GetProjStatus(projGuid, related, state);
            // The service has no page for a project it does not hold, so the user is asked to
            // upload it first.
            if (state == CGridViewData::ST_LocalState)
                return QORA::TaskResult::failure(QStringLiteral("服务器没有本工程,请先上传"));
            QString url;
            EditorShared::VXMApi::GetWebProjUrl(projGuid, url);
            return QORA::TaskResult::success(url);
        },
        [this](const QORA::TaskResult& result) { OpenInBrowser(result); });
}

void CEditorControl::openWebConsole() {
    StartHomeTask(
        [](QORA::TaskControl&) {
            QString url;
            EditorShared::VXMApi::GetWebConsoleUrl(url);
            return QORA::TaskResult::success(url);
        },
        [this](const QORA::TaskResult& result) { OpenInBrowser(result); });
}

// A refused request opens nothing and shows nothing: the service's reason is in the log.
void CEditorControl::OpenInBrowser(const QORA::TaskResult& result) {
    if (result.cancelled) return;
    // The failure's reason is already a text meant for the user and is shown unchanged.
    if (!result.ok) return Tip(result.reason);
    const QString url = result.value.toString();
    if (!url.isEmpty()) QDesktopServices::openUrl(QUrl(url));
}

// Common way into the task system for this class, under the same scope. Here the work functions
// use copied values and managers, while cards and tree are touched in done. Cancelled results
// reach done as well, so it has to test for them.
void CEditorControl::StartHomeTask(const QORA::ProjectTasks::Work& work, const QORA::ProjectTasks::Done& done) {
    QORA::ProjectTasks::getInstance()->start(QString::fromLatin1(CAsyncWorker::kScope), this, work, done);
}

void CEditorControl::checkVersion() {
    HalvoSDK::IHalvoSDKPlugin* sdk = CHomeApp::GetInstance().GetSDKPlugin();
    HalvoSDK::ILoginMgr* login = sdk ? sdk->GetLoginMgr() : nullptr;
    HalvoSDK::ILoginActor* actor = login ? login->GetLoginActor() : nullptr;
    // Without the SDK, its login manager or the actor the check is silently left out.
    if (actor) actor->CheckForUpdate();
}

QString CEditorControl::getVersion() const {
    // A file that is missing, unreadable or not a JSON object gives the fixed fallback;
    // {"version":"2.3"} gives "V2.3".
    QFile file(GetAppDir() + "/updateConfig.json");
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("V1.0.0");
    const QJsonDocument config = QJsonDocument::fromJson(file.readAll());
    if (!config.isObject()) return QStringLiteral("V1.0.0");
    return "V" + config.object().value("version").toString();
}

}  // namespace HalvoEditor
