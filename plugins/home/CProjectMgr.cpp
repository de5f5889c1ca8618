/*
 * Answers questions about projects by combining the model database's project manager, which knows
 * local copies and sends requests to the service, with the SDK plug-in, which supplies the
 * organisation and the list of server projects. Init has to run first, because it fetches the
 * manager that many methods use without a test. A project's status comes from the service's status
 * text and, where that does not settle it, from a comparison of versions. The server list is
 * fetched in a task or directly and replaced as a whole.
 */
#include "plugins/home/CProjectMgr.h"

#include <QFileInfo>
#include <QStringList>
#include <QtDebug>

#include <memory>
#include <set>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBUpgradeMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "framework/kernel/ProjectTasks.h"
#include "framework/sdk/IHalvoSDKPlugin.h"
#include "framework/sdk/SDKPluginManagers.h"
#include "plugins/home/CAsyncWorker.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/HomeKeys.h"
#include "plugins/home/ProjectRequests.h"

namespace HalvoEditor {

namespace {

// Null stands both for a missing plug-in and for one without project information, so callers test
// a single pointer.
HalvoSDK::IProjectInfoMgr* SdkProjectInfo() {
    HalvoSDK::IHalvoSDKPlugin* sdk = CHomeApp::GetInstance().GetSDKPlugin();
    return sdk ? sdk->GetProjectInfoMgr() : nullptr;
}

// The icons of the project states 0 to 5.
const QStringList& StatusIcons() {
    static const QStringList icons{
        QStringLiteral("qrc:/images/state_ic_unmatched.png"), QStringLiteral("qrc:/images/state_ic_matched.png"),
        QStringLiteral("qrc:/images/modify.png"),             QStringLiteral("qrc:/images/update.png"),
        QStringLiteral("qrc:/images/conflict.png"),           QStringLiteral("qrc:/images/fail.png")};
    return icons;
}

// The SDK's scene project record in the home's form, which keeps the kind as a number.
TServerProj ServerProjOf(const HalvoSDK::TSceneProjInfo& project) {
    TServerProj record;
    record.type = project.flag ? 1 : 0;
    record.name = project.name;
    record.guid = project.guid;
    record.longitude = project.x;
    record.latitude = project.y;
    record.isDemo = project.secondFlag;
    record.iotCode = project.code;
    record.earthConfig = project.basemap;
    record.proj4 = project.proj4;
    record.attributes = project.customMap;
    return record;
}

}  // namespace

// One text per thread, so status requests in parallel tasks do not overwrite each other's reason.
// It has to be read on the thread that made the request, before that thread asks for the next
// status.
QString& CProjectMgr::ServiceError() {
    thread_local QString error;
    return error;
}

CProjectMgr::CProjectMgr(const QString& appDir) : m_dataDir(appDir + "/data") {}

CProjectMgr::~CProjectMgr() = default;

void CProjectMgr::Init() {
    // Fetched before the SDK is looked for, so the database side is available even when Init
    // returns early.
    m_projMgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    HalvoSDK::IProjectInfoMgr* sdk = SdkProjectInfo();
    if (!sdk) {
        qWarning().noquote() << "no list of the service's projects: the SDK plug-in has no project information";
        return;
    }
    // The organisation is read before the list is requested, so HasOrganisation is already settled
    // when serverProjectsLoaded arrives.
    sdk->GetOrgTree(m_org);
    ReloadServerProjects();
}

void CProjectMgr::UnInit() {
    // The home page's tasks are cancelled before the database is freed. The manager came from the
    // director, so its pointer is dropped along with it.
    QORA::ProjectTasks::getInstance()->cancelScope(QString::fromLatin1(CAsyncWorker::kScope));
    ZKSmartDB::FreeIDBDirector();
    m_projMgr = nullptr;
}

bool CProjectMgr::LoadServerProjects(QString& error) {
    std::list<TServerProj> projects;
    const bool loaded = FetchServerProjects(projects, error);
    // The list is replaced even after a failure, unlike in ReloadServerProjects, which then keeps
    // the old one.
    SetServerProjects(std::move(projects));
    return loaded;
}

void CProjectMgr::ReloadServerProjects() {
    QORA::ProjectTasks* tasks = QORA::ProjectTasks::getInstance();
    // Only the newest listing counts; an earlier one still under way is cancelled.
    if (m_listing) tasks->cancel(m_listing);
    // Shared by both functions of the task: the first fills the list, the second takes it over. It
    // lives until the last of them is gone, also when the task is cancelled.
    auto listed = std::make_shared<std::list<TServerProj>>();
    m_listing = tasks->start(
        QString::fromLatin1(CAsyncWorker::kScope), this,
        [listed](QORA::TaskControl&) {
            QString error;
            if (!FetchServerProjects(*listed, error)) return QORA::TaskResult::failure(error);
            return QORA::TaskResult::success();
        },
        [this, listed](const QORA::TaskResult& result) {
            // Leaves m_listing alone, as it may already hold the id of the listing that replaced
            // this one.
            if (result.cancelled) return;
            m_listing = 0;
            // A failed listing keeps the projects known so far; the signal below goes out in both
            // cases.
            if (result.ok) SetServerProjects(std::move(*listed));
            emit serverProjectsLoaded(result.ok, result.reason);
        });
}

bool CProjectMgr::FetchServerProjects(std::list<TServerProj>& projects, QString& error) {
    std::list<HalvoSDK::TSceneProjInfo> found;
    std::wstring reason;
    HalvoSDK::IProjectInfoMgr* sdk = SdkProjectInfo();
    const bool loaded = sdk && sdk->GetServerProjectTree(found, reason);
    projects.clear();
    for (const HalvoSDK::TSceneProjInfo& project : found) projects.push_back(ServerProjOf(project));
    // Tells a missing plug-in from a failed call, and gives a failed call without a reason a text
    // of its own. On success the caller's error is left as it was.
    if (!sdk)
        error = QStringLiteral("the SDK plug-in has no project information");
    else if (!loaded)
        error = reason.empty() ? QStringLiteral("the SDK gave no reason") : QString::fromStdWString(reason);
    return loaded;
}

// Any one of id, name or children is enough; the empty node left when Init finds no SDK means a
// flat list.
bool CProjectMgr::HasOrganisation() const { return !m_org.id.empty() || !m_org.name.empty() || !m_org.children.empty(); }

ZKSmartDB::IZKDBProj* CProjectMgr::GetProj(const QString& guid) {
    const ZKSmartFormat::SZKFTGuid id = GuidOf(guid);
    // The first try names no data folder. The second passes it, and only if
    // proj_<guid>/projdata.db3 exists there; the guid is checked first because it becomes part of
    // that path. Null means that neither try gave a project.
    if (ZKSmartDB::IZKDBProj* project = m_projMgr->OpenProj(id, std::wstring())) return project;
    // The model database opens a project without a local store from the
    // service, writing a folder: only a stored copy is opened here.
    if (!IsProjectGuid(guid) || !QFileInfo::exists(m_dataDir + "/proj_" + guid + "/projdata.db3")) return nullptr;
    return m_projMgr->OpenProj(id, DataDirW());
}

void CProjectMgr::CloseProject(const QString& guid) { m_projMgr->CloseProj(GuidOf(guid)); }

// Without a manager, before Init or after UnInit, this reports false.
bool CProjectMgr::SaveChange() { return m_projMgr && m_projMgr->SaveChange(); }

QString CProjectMgr::GetLastError() const {
    return m_projMgr ? QString::fromStdWString(m_projMgr->GetLastError()) : QString();
}

bool CProjectMgr::NeedUpgrade(const QString& guid) {
    return m_projMgr->GetUpgradeMgr()->NeedUpgrade(GuidOf(guid), DataDirW());
}

QString CProjectMgr::GetProjType(const QString& guid) {
    auto type = NewResultText();
    QString error;
    // WaitRequest returns false when no answer came; an answer can still carry an error text. Both
    // give an empty type.
    if (!WaitRequest(m_projMgr->GetNetAccess()->GetProjType(GuidOf(guid), type), error) || !error.isEmpty()) {
        qDebug().noquote() << "CProjectMgr::GetProjType error:" << error;
        return {};
    }
    return QString::fromStdWString(*type);
}

// Has three outcomes. No answer gives false with a reason in ServiceError; an error reply from the
// service itself gives false with ServiceError empty; a status gives true and is the only case
// that sets text.
bool CProjectMgr::ServerStatusText(const QString& guid, QString& text) {
    auto serverStatus = NewResultText();
    QString error;
    // Only a request that got no answer leaves its reason: the service could not be reached.
    ServiceError().clear();
    if (!WaitRequest(m_projMgr->GetNetAccess()->GetStatusByProjId(GuidOf(guid), serverStatus), error)) {
        qDebug().noquote() << "CProjectMgr::GetProjStatus GetProjStatus error: " + error;
        ServiceError() = error.isEmpty() ? QStringLiteral("服务器没有应答") : error;
        return false;
    }
    if (!error.isEmpty()) {
        qDebug().noquote() << "CProjectMgr::GetProjStatus error:" + error;
        // The service's own replies say their status; any other text is the transport's: no answer came.
        if (!error.startsWith(QLatin1String("error response errorcode="))) ServiceError() = error;
        return false;
    }
    text = QString::fromStdWString(*serverStatus);
    return true;
}

bool CProjectMgr::GetProjStatus(const QString& guid, int& status) {
    return GetProjStatus(guid, StateRelatedProjects(guid), status);
}

// Outside an organisation the set stays empty, so a project's state then depends on its own
// versions alone. GetRelProjGuids may open the project, so a caller can gather the set beforehand
// and pass it to GetProjStatus.
QSet<QString> CProjectMgr::StateRelatedProjects(const QString& guid) {
    QSet<QString> related;
    if (HasOrganisation()) GetRelProjGuids(guid, related);
    return related;
}

// The service's text decides first: a failed status gives 5 and STATUS_2 gives 0 without comparing
// versions. On false, status keeps the caller's value.
bool CProjectMgr::GetProjStatus(const QString& guid, const QSet<QString>& related, int& status) {
    QString text;
    if (!ServerStatusText(guid, text)) return false;
    if (text == STATUS_FAILED) {
        status = 5;
        return true;
    }
    if (text == STATUS_2) {
        status = 0;
        return true;
    }
    try {
        for (const QString& relatedGuid : related) {
            int state = 0;
            // State 3 in one related project overrides the project's own: if its own comparison
            // would give 1, the result is still 3. A related project that cannot be compared is
            // passed over.
            if (m_projMgr->CompareProjVersion(GuidOf(relatedGuid), DataDirW(), state) && state == 3) {
                status = 3;
                return true;
            }
        }
        int state = 0;
        // Here a failed comparison does count, since there is no other source for the project's
        // own state.
        if (!m_projMgr->CompareProjVersion(GuidOf(guid), DataDirW(), state)) return false;
        status = state;
        return true;
    } catch (const std::exception& raised) {
        qDebug().noquote() << "CProjectMgr::GetProjStatus GetProjStatus error: " + QString::fromUtf8(raised.what());
        return false;
    }
}

// A failed query also gives 0, so callers that must tell the two apart need the bool overload.
int CProjectMgr::GetProjStatus(const QString& guid) {
    int status = 0;
    GetProjStatus(guid, status);
    return status;
}

bool CProjectMgr::GetUploadStatus(const QString& guid, int& status) {
    QString text;
    if (!ServerStatusText(guid, text)) return false;
    // These numbers are separate from the project states: a failed status is 1 here but 5 in
    // GetProjStatus.
    static const QMap<QString, int> uploadStates{
        {STATUS_0, 2}, {STATUS_FAILED, 1}, {STATUS_2, 3}, {STATUS_1, 0}, {STATUS_3, 4}};
    const auto known = uploadStates.find(text);
    // A text outside the table still returns true and leaves the caller's status unchanged, so it
    // should be set beforehand.
    if (known != uploadStates.end()) status = known.value();
    return true;
}

int CProjectMgr::GetUploadStatus(const QString& guid) {
    // The value kept when the request fails or the text is unknown, the same as for STATUS_2.
    int status = 3;
    GetUploadStatus(guid, status);
    return status;
}

QString CProjectMgr::GetProjStatusIcon(const QString& guid) {
    int status = 0;
    GetProjStatus(guid, status);
    return StatusIcon(status);
}

// A number outside 0 to 5, such as -1 or 7, falls back to the icon of state 0.
QString CProjectMgr::StatusIcon(int status) { return StatusIcons().value(status, StatusIcons().first()); }

QString CProjectMgr::GetProjImagePath(const QString& guid) const {
    // An invalid guid gives an empty path. For a valid one the path is only built; whether the
    // image exists is not checked.
    if (!IsProjectGuid(guid)) return {};
    return m_dataDir + "/proj_" + guid + "/projimage.jpg";
}

void CProjectMgr::GetRelProjGuids(const QString& guid, QSet<QString>& guids) {
    // Relations are looked up only for a project that GetProj can open. Otherwise the set stays as
    // it was; found guids are added to its present content.
    if (!GetProj(guid)) return;
    std::set<ZKSmartFormat::SZKFTGuid> related;
    m_projMgr->GetRelProjGuidSet(GuidOf(guid), DataDirW(), related);
    for (const ZKSmartFormat::SZKFTGuid& id : related) guids.insert(TextOf(id));
}

void CProjectMgr::AddSdkLocalProject(ZKSmartDB::IZKDBProj* project) {
    HalvoSDK::IProjectInfoMgr* sdk = SdkProjectInfo();
    if (!project || !sdk) return;
    HalvoSDK::TLocalProjInfo info;
    info.guid = project->GetGuid().GetText();
    info.name = project->GetName();
    sdk->AddLocalProject(info);
}

void CProjectMgr::RemoveSdkLocalProject(const QString& guid) {
    if (HalvoSDK::IProjectInfoMgr* sdk = SdkProjectInfo()) sdk->RemoveLocalProject(guid.toStdWString());
}

// The guid has to match exactly, including upper and lower case. An unknown one gives a default
// record, not an error.
TServerProj CProjectMgr::FindServerProject(const QString& guid) const {
    const std::wstring id = guid.toStdWString();
    for (const TServerProj& project : m_serverProjects)
        if (project.guid == id) return project;
    return {};
}

}  // namespace HalvoEditor
