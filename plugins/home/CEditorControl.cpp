#include "plugins/home/CEditorControl.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QtDebug>

#include <vector>

#include "core/db/base/IZKDBComp.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "framework/editorshared/VXMApi.h"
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

namespace HalvoEditor {

namespace {

// The server's upload states as GetUploadStatus gives them.
constexpr int kUploadFailed = 1;
constexpr int kUploading = 2;
constexpr int kConverting = 4;

const QString kTipTitle = QStringLiteral("提示");

CLocalProjectInfoMgr* HomeRegistry() { return CHomeApp::GetInstance().GetMgr<CLocalProjectInfoMgr>(); }

HalvoSDK::IProjectInfoMgr* HomeSdkProjects() {
    HalvoSDK::IHalvoSDKPlugin* sdk = CHomeApp::GetInstance().GetSDKPlugin();
    return sdk ? sdk->GetProjectInfoMgr() : nullptr;
}

QStringList SubProjects(const QString& guid) {
    CLocalProjectInfoMgr* registry = HomeRegistry();
    return registry ? registry->GetSubProjGuids(guid) : QStringList();
}

}  // namespace

CEditorControl::CEditorControl() = default;

CEditorControl::~CEditorControl() = default;

void CEditorControl::Init() {
    emit loginNameChanged();
    m_panel = new CPanelModel(this);
    m_projects = CHomeApp::GetInstance().GetMgrHandle<CProjectMgr>();
    m_cards = CHomeApp::GetInstance().GetMgrHandle<CGridViewController>();
    m_panel->InitTreeMode();
    LoadLocalProjects();
    m_regions = std::make_unique<CAdministrativeRegion>();
    m_regions->LoadCountryRegions();
}

void CEditorControl::RegisterContext(QQmlContext* context) {
    qmlRegisterType<CPanelModel>("CPanelModel", 1, 0, "CPanelModel");
    context->setContextProperty("leftPanelModel", QVariant::fromValue(m_panel));
    context->setContextProperty("editorControl", this);
    context->setContextProperty("regionModel", m_regions.get());
}

void CEditorControl::LoadLocalProjects() {
    CLocalProjectInfoMgr* registry = HomeRegistry();
    if (registry && Cards() && m_panel) {
        for (const HalvoSDK::TLocalProjInfo& entry : registry->GetLocalProjects()) {
            const QString guid = QString::fromStdWString(entry.guid);
            const QString name = QString::fromStdWString(entry.name);
            const bool upgrade = entry.customMap.count(CUSTOM_NEED_UPGRADE) != 0;
            if (upgrade)
                Cards()->AddUpgradeCard(guid, name);
            else
                Cards()->AddProjectCard(guid);
            if (m_panel->Contains(guid)) {
                m_panel->UpdateProject(guid);
                Cards()->RefreshCard(guid);
            } else if (upgrade) {
                m_panel->AddUpgradeProject(guid, name);
            } else {
                m_panel->AddProject(guid);
            }
        }
    }
    connect(&m_refreshTimer, &QTimer::timeout, this, &CEditorControl::OnRefreshTimer, Qt::UniqueConnection);
    m_refreshTimer.start(kRefreshMs);
}

// The service is asked in a worker so that the window goes on; what it
// finds is shown when no operation started meanwhile.
void CEditorControl::OnRefreshTimer() {
    if (m_busy || m_refreshing || !Cards() || !Projects()) return;
    QStringList guids;
    Cards()->GetAllGuids(guids);
    std::vector<CStateRefreshWorker::Query> queries;
    for (const QString& guid : guids) queries.push_back({guid, Projects()->StateRelatedProjects(guid)});
    auto* worker = new CStateRefreshWorker(std::move(queries));
    connect(worker, &CStateRefreshWorker::sigStatesReady, this, &CEditorControl::onStatesReady);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_refreshing = true;
    worker->start(QThread::InheritPriority);
}

void CEditorControl::onStatesReady(QVariantMap states) {
    m_refreshing = false;
    if (m_busy) return;
    for (auto state = states.begin(); state != states.end(); ++state) {
        Cards()->SetCardStateType(state.key(), state.value().toInt());
        m_panel->SetStateImage(state.key(), state.value().toInt());
    }
}

bool CEditorControl::RefuseWhileOpen(const QString& guid, const QString& name) {
    CTabMgr* tabs = CHomeApp::GetInstance().GetMgr<CTabMgr>();
    if (!tabs || !tabs->IsTabOpen(guid)) return false;
    Tip(QStringLiteral("工程“%1”正在编辑中，请先关闭它的编辑页").arg(name));
    return true;
}

void CEditorControl::Tip(const QString& text) {
    if (CMessageBoxMgr* boxes = CHomeApp::GetInstance().GetMgr<CMessageBoxMgr>()) emit boxes->sigShowTip(kTipTitle, text);
}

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
    default:
        Tip(QStringLiteral("工程升级中，请稍后重试"));
        return true;
    }
}

void CEditorControl::StartWorker(int running, int kind, const QString& guid,
                                 void (CEditorControl::*done)(QString, bool, QString)) {
    m_running = running;
    m_runningGuid = guid;
    auto* worker = new CAsyncWorker(kind, guid);
    connect(worker, &CAsyncWorker::singSyncFinish, this, done);
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);
    m_busy = true;
}

void CEditorControl::Refresh(const QString& guid) {
    // A tab that ends while the home quits finds the model database gone.
    if (!m_panel || !Cards() || !Projects() || !Projects()->IsOpen()) return;
    m_panel->UpdateProject(guid);
    Cards()->RefreshCard(guid);
}

void CEditorControl::FinishOperation() {
    m_running = RunNone;
    m_runningGuid.clear();
    m_busy = false;
}

void CEditorControl::slotTreeDblClick(QString projGuid) {
    if (!Projects() || !Cards() || Cards()->IsContain(projGuid) || RefuseWhileRunning()) return;
    switch (Projects()->GetUploadStatus(projGuid)) {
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
    ZKSmartDB::IZKDBProj* project = Projects()->CreateProject(card->GetProjInfo());
    if (!project) return;
    const QString guid = TextOf(project->GetGuid());
    Cards()->AddProjectCard(guid);
    m_panel->AddProject(guid);
    if (CLocalProjectInfoMgr* registry = HomeRegistry()) registry->AddLocalProject(guid);
    // A service that cannot be asked about the new project has not taken it: the project is local only.
    int state = 0;
    if (Projects()->GetProjStatus(guid, state) || Projects()->LastServiceError().isEmpty()) return;
    Cards()->SetCardStateType(guid, CGridViewData::ST_LocalState);
    qWarning().noquote() << "project " + guid + " is kept local only: " + ServiceFailure();
    Tip(QStringLiteral("无法连接服务器，工程“%1”只保存在本地，上传后服务器才有本工程。<br/>原因：%2")
            .arg(QString::fromStdWString(project->GetName()), ServiceFailure()));
}

QString CEditorControl::ServiceFailure() const {
    const CProjectMgr* projects = Projects();
    const QString reason = projects ? projects->LastServiceError() : QString();
    return reason.isEmpty() ? QStringLiteral("服务器没有应答") : reason;
}

void CEditorControl::slotUploadProject(QString projGuid) { slotUploadProject(projGuid, false); }

void CEditorControl::slotUploadProject(QString projGuid, bool bForceUpdate) {
    if (!Projects()) return;
    ZKSmartDB::IZKDBProj* project = Projects()->GetProj(projGuid);
    if (!project || RefuseWhileRunning()) return;
    bool force = bForceUpdate;
    bool confirm = false;
    switch (Projects()->GetUploadStatus(projGuid)) {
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
        const int state = Projects()->GetProjStatus(projGuid);
        bool pendingSub = false;
        for (const QString& sub : SubProjects(projGuid)) {
            if (!Projects()->GetProj(sub)) continue;
            const int subState = Projects()->GetProjStatus(sub);
            pendingSub = pendingSub || subState == CGridViewData::ST_LocalState ||
                         subState == CGridViewData::ST_ModifyState;
        }
        if (project->GetType() == L"CIM" && state == CGridViewData::ST_LocalState) {
            QString msg;
            const QString appId = QCoreApplication::instance()->property("appID").toString();
            if (!Projects()->CanAppIdUpload(appId, msg)) {
                qWarning().noquote() << "project " + projGuid + " not uploaded: " + (msg.isEmpty() ? ServiceFailure() : msg);
                Tip(msg.isEmpty() ? QStringLiteral("无法连接服务器，工程未上传。<br/>原因：") + ServiceFailure() : msg);
                return;
            }
        }
        if (state == CGridViewData::ST_LocalState || state == CGridViewData::ST_ConflictState) {
            force = true;
        } else if (state != CGridViewData::ST_ModifyState && !pendingSub) {
            return;
        }
        break;
    }
    }
    if (confirm) {
        CMessageBoxMgr* boxes = CHomeApp::GetInstance().GetMgr<CMessageBoxMgr>();
        if (!boxes || !boxes->ShowCheckBox(QStringLiteral("强制上传"), QStringLiteral("确定强制上传工程？"))) return;
        // Another operation may have started, or the page gone, while the question waited.
        if (RefuseWhileRunning() || !Cards()) return;
    }
    Cards()->SetCardDealState(projGuid, CGridViewData::DS_UploadState);
    StartWorker(RunUpload, force ? CAsyncWorker::UploadFull : CAsyncWorker::UploadIncremental, projGuid,
                &CEditorControl::onUploadFinished);
}

void CEditorControl::slotSyncProject(QVariant var) {
    const QString guid = var.toString();
    if (!Projects() || !Projects()->GetProj(guid) || RefuseWhileRunning()) return;
    int uploadState = 3;
    if (!Projects()->GetUploadStatus(guid, uploadState)) {
        showErrorMsg(QStringLiteral("工程更新失败"), Projects()->GetLastError());
        return;
    }
    if (uploadState == kUploadFailed) {
        Tip(QStringLiteral("服务器本工程上传失败，请先强制上传"));
        return;
    }
    if (uploadState == kUploading) {
        Tip(QStringLiteral("服务器本工程正在上传中，请稍后重试"));
        return;
    }
    for (const QString& sub : SubProjects(guid)) Projects()->GetProj(sub);
    if (Projects()->GetProjStatus(guid) != CGridViewData::ST_UpdateState) return;
    Cards()->SetCardStateType(guid, CGridViewData::ST_LocalState);
    Cards()->SetCardDealState(guid, CGridViewData::DS_UpDateState);
    StartWorker(RunUpdate, CAsyncWorker::Update, guid, &CEditorControl::onUpdateFinished);
}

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
    for (const QString& sub : SubProjects(record.guid))
        if (ZKSmartDB::IZKDBProj* subProject = Projects()->GetProj(sub))
            subProject->SetConfig(record.templateContent.toStdWString());
    Projects()->SetBelongsRegion(project, record);
    Projects()->SaveChange();
    m_panel->UpdateProject(record.guid);
    Cards()->SetCardName(record.guid, record.name);
    Cards()->RefreshCard(record.guid);
    Projects()->CloseProject(record.guid);
}

void CEditorControl::upgradeProj(QString projGuid) {
    if (!Projects() || !Projects()->NeedUpgrade(projGuid)) return;
    Cards()->SetCardUpgrading(projGuid, true);
    StartWorker(RunUpgrade, CAsyncWorker::Sync, projGuid, &CEditorControl::onUpgradeFinished);
}

// The page asks before the data goes; a project open in a tab, or while an
// operation runs, keeps its data.
void CEditorControl::RemoveLocal(const QString& guid, bool deleteData) {
    if (!Projects() || !m_panel || guid.isEmpty() || !Projects()->GetProj(guid)) return;
    if (RefuseWhileOpen(guid, QString::fromStdWString(Projects()->GetProj(guid)->GetName()))) return;
    const bool onlyLocal = Projects()->GetProjStatus(guid) == CGridViewData::ST_LocalState;
    const bool dataGoes = deleteData || onlyLocal;
    if (dataGoes && RefuseWhileRunning()) return;
    if (onlyLocal) {
        m_panel->RemoveProject(guid);
        Projects()->RemoveSdkLocalProject(guid);
    } else {
        m_panel->ClearStateImage(guid);
    }
    if (dataGoes) {
        if (Projects()->DeleteLocalProject(guid)) Cards()->RemoveCard(guid);
        return;
    }
    if (CLocalProjectInfoMgr* registry = HomeRegistry()) registry->RemoveLocalProject(guid);
    Cards()->RemoveCard(guid);
}

void CEditorControl::slotRemoveProject(QVariant var) { RemoveLocal(var.toString(), false); }

void CEditorControl::slotDeleteProject(QVariant var) { RemoveLocal(var.toString(), true); }

void CEditorControl::UpdateProjectState(QString strGuid) { Refresh(strGuid); }

void CEditorControl::reflushProjTree() {
    if (!Projects()) return;
    Projects()->LoadServerProjects();
    m_panel->RebuildTree();
}

void CEditorControl::slotProcessFinsh(int exitCode, const QString& name) {
    (void)exitCode;
    // A project downloaded again after its tab closed is not local yet: its download's end refreshes it.
    if (m_running == RunDownload && m_runningGuid == name) return;
    if (!name.isEmpty()) Refresh(name);
}

void CEditorControl::onDownloadFinished(QString strGuid, bool ret, QString errorString) {
    FinishOperation();
    ReportDownloadToSdk(strGuid, ret);
    Cards()->SetCardDealState(strGuid, CGridViewData::DS_NonState);
    if (ret) {
        Refresh(strGuid);
        return;
    }
    showErrorMsg(QStringLiteral("工程下载失败"), errorString);
    Refresh(strGuid);
    Cards()->RemoveCard(strGuid);
    Projects()->DeleteLocalProject(strGuid);
}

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
    Projects()->DeleteLocalProject(strGuid);
}

void CEditorControl::onUploadFinished(QString strGuid, bool ret, QString errorString) {
    FinishOperation();
    ReportUploadToSdk(strGuid, ret);
    // The components' codes are the devices bound to the uploaded project.
    QMap<QString, QString> bindings;
    HalvoSDK::IProjectInfoMgr* sdk = HomeSdkProjects();
    if (ret && sdk && Projects()->GetProj(strGuid) && Projects()->GetCompCodeMap(strGuid, bindings))
        sdk->OnUploadSdkProperty(strGuid, bindings);
    if (ret) {
        Projects()->LoadServerProjects();
        ZKSmartDB::IZKDBProj* project = Projects()->GetProj(strGuid);
        Tip(QStringLiteral("工程“%1”已上传到服务器")
                .arg(project ? QString::fromStdWString(project->GetName()) : strGuid));
    } else {
        showErrorMsg(QStringLiteral("工程上传失败"), errorString);
    }
    Refresh(strGuid);
}

void CEditorControl::onUpdateFinished(QString strGuid, bool ret, QString errorString) {
    FinishOperation();
    HalvoSDK::IProjectInfoMgr* sdk = HomeSdkProjects();
    if (sdk && Projects()->GetProj(strGuid)) sdk->OnUpdateProject(strGuid.toStdWString(), ret);
    if (!ret)
        showErrorMsg(QStringLiteral("工程更新失败"), errorString);
    else
        Projects()->CloseProject(strGuid);
    Refresh(strGuid);
    if (m_isBimKit) {
        Cards()->RefreshProjStates();
        m_panel->RefreshStateImages();
    }
}

void CEditorControl::onUpgradeFinished(QString strGuid, bool ret, QString errorString) {
    FinishOperation();
    Cards()->SetCardUpgrading(strGuid, false);
    Refresh(strGuid);
    if (!ret) showErrorMsg(QStringLiteral("工程升级失败"), errorString);
}

void CEditorControl::ReportDownloadToSdk(const QString& guid, bool ok) {
    HalvoSDK::IProjectInfoMgr* sdk = HomeSdkProjects();
    if (sdk && Projects()->GetProj(guid)) sdk->OnDownloadProject(guid.toStdWString(), ok);
}

void CEditorControl::ReportUploadToSdk(const QString& guid, bool ok) {
    HalvoSDK::IProjectInfoMgr* sdk = HomeSdkProjects();
    ZKSmartDB::IZKDBProj* project = Projects()->GetProj(guid);
    if (!sdk || !project) return;
    HalvoSDK::TSceneProjInfo record;
    record.name = project->GetName();
    record.guid = guid.toStdWString();
    QMap<QString, QString> attrs;
    Projects()->GetExtendedAttr(project, attrs);
    for (auto attr = attrs.begin(); attr != attrs.end(); ++attr)
        record.customMap[attr.key().toStdWString()] = attr.value().toStdWString();
    sdk->OnUploadProject(record, SubProjects(guid).join(',').toStdWString(), ok);
}

void CEditorControl::showErrorMsg(const QString& text, const QString& errorJson) {
    if (errorJson.isEmpty()) {
        qInfo().noquote() << "CEditorControl::showErrorMsg , errCode.isEmpty" << text;
        return;
    }
    QString shown = text;
    const QJsonDocument reply = QJsonDocument::fromJson(errorJson.toUtf8());
    if (!reply.isEmpty() && reply.object().value("code").toInt() == 40014)
        shown += QStringLiteral("<br/>登录已过期,请重新登录!");
    qInfo().noquote() << "CEditorControl::showErrorMsg" << shown << errorJson;
    Tip(shown);
}

QString CEditorControl::getLoginName() const {
    return QCoreApplication::instance()->property("loginName").toString();
}

void CEditorControl::setIsBimKit(bool isBimKit) {
    if (isBimKit == m_isBimKit) return;
    m_isBimKit = isBimKit;
    emit isBimKitChanged();
}

void CEditorControl::updateProjName(QString projGuid, QString projName) { m_panel->RenameProject(projGuid, projName); }

void CEditorControl::openWebProj(QString projGuid) {
    if (Projects() && Projects()->GetProjStatus(projGuid) == CGridViewData::ST_LocalState) {
        Tip(QStringLiteral("服务器没有本工程,请先上传"));
        return;
    }
    QString url;
    if (EditorShared::VXMApi::GetWebProjUrl(projGuid, url)) QDesktopServices::openUrl(QUrl(url));
}

void CEditorControl::openWebConsole() {
    QString url;
    if (EditorShared::VXMApi::GetWebConsoleUrl(url)) QDesktopServices::openUrl(QUrl(url));
}

void CEditorControl::checkVersion() {
    HalvoSDK::IHalvoSDKPlugin* sdk = CHomeApp::GetInstance().GetSDKPlugin();
    HalvoSDK::ILoginMgr* login = sdk ? sdk->GetLoginMgr() : nullptr;
    HalvoSDK::ILoginActor* actor = login ? login->GetLoginActor() : nullptr;
    if (actor) actor->CheckForUpdate();
}

QString CEditorControl::getVersion() const {
    QFile file(GetAppDir() + "/updateConfig.json");
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("V1.0.0");
    const QJsonDocument config = QJsonDocument::fromJson(file.readAll());
    if (!config.isObject()) return QStringLiteral("V1.0.0");
    return "V" + config.object().value("version").toString();
}

}  // namespace HalvoEditor
