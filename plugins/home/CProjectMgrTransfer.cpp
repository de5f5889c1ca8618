// Download, upload, update and synchronisation of project families, and the
// removal of local copies.
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtDebug>

#include <map>
#include <set>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBUpgradeMgr.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "plugins/home/CHomeApp.h"
#include "plugins/home/CLocalProjectInfoMgr.h"
#include "plugins/home/CProjectMgr.h"
#include "plugins/home/ProjectRequests.h"

namespace HalvoEditor {

namespace {

const std::wstring kCimType = L"CIM";

CLocalProjectInfoMgr* LocalRegistry() { return CHomeApp::GetInstance().GetMgr<CLocalProjectInfoMgr>(); }

// Without the registry the list is empty, so the loops over it simply do nothing.
QStringList RegistrySubProjects(const QString& guid) {
    CLocalProjectInfoMgr* registry = LocalRegistry();
    return registry ? registry->GetSubProjGuids(guid) : QStringList();
}

void RecordLocalProject(const QString& guid) {
    if (CLocalProjectInfoMgr* registry = LocalRegistry()) registry->AddLocalProject(guid);
}

// Emits afterUpload once, however the upload ends.
class AfterUploadGuard {
public:
    // Keeps only a pointer to the manager, which therefore has to outlive the guard.
    AfterUploadGuard(CProjectMgr* manager, const QString& guid) : m_manager(manager), m_guid(guid) {}
    ~AfterUploadGuard() { emit m_manager->afterUpload(m_guid); }
    // A copy would emit afterUpload a second time from its own destructor.
    AfterUploadGuard(const AfterUploadGuard&) = delete;
    AfterUploadGuard& operator=(const AfterUploadGuard&) = delete;

private:
    CProjectMgr* m_manager;
    QString m_guid;
};

}  // namespace

// Fetches the project first and its sub-projects after it, and stops at the first failure. The
// registry entry is written only at the end, so a partial download leaves its folders on disk but
// no entry.
bool CProjectMgr::DownLoadProject(const QString& guid) {
    if (!m_projMgr || guid.isEmpty()) return false;
    qDebug().noquote() << "start downLoad proj " + guid;
    // GetProjType gives an empty text when its request fails, and such a project takes the general
    // way below.
    if (GetProjType(guid) == QLatin1String("BIM")) return DownLoadBimProj(guid);
    if (!m_projMgr->DownloadProj(GuidOf(guid), DataDirW())) {
        qDebug().noquote() << "downLoad proj falied " + guid;
        return false;
    }
    std::set<ZKSmartFormat::SZKFTGuid> subProjects;
    // The sub-projects are looked up with the data directory that the main project was just
    // downloaded into, so this cannot move above the download.
    m_projMgr->GetSubProjGuidSet(GuidOf(guid), DataDirW(), subProjects);
    for (const ZKSmartFormat::SZKFTGuid& sub : subProjects) {
        if (!m_projMgr->DownloadProj(sub, DataDirW())) {
            qDebug().noquote() << "downLoad sub proj falied, main guid " + guid + " sub guid" + TextOf(sub);
            return false;
        }
    }
    qDebug().noquote() << "downLoad proj success " + guid;
    RecordLocalProject(guid);
    return true;
}

// A BIM project is fetched through the projects assigned to it, each handled by its type. It uses
// the project manager unchecked, so it needs an open manager.
bool CProjectMgr::DownLoadBimProj(const QString& guid) {
    std::map<std::wstring, std::wstring> assigned;
    if (!m_projMgr->GetAssignProjTypeMap(GuidOf(guid), DataDirW(), assigned)) {
        qDebug().noquote() << "DownLoadBimProj GetAllAssignProj falied " + guid;
        return false;
    }
    qDebug().noquote() << "start download bimproj: " + guid;
    for (const auto& [assignedGuid, type] : assigned) {
        const QString assignedText = QString::fromStdWString(assignedGuid);
        // Only "MODEL" projects are downloaded, and one failure ends the whole download without a
        // registry entry. Types other than the two named here are passed over.
        if (type == L"MODEL") {
            if (!m_projMgr->DownloadProj(GuidOf(assignedText), DataDirW())) {
                qDebug().noquote() << "downLoad vxm proj falied " + assignedText;
                return false;
            }
        } else if (type == L"3DTILES") {
            // A tile set is only opened, and the result is not looked at: one that cannot be
            // opened does not fail the download.
            GetProj(assignedText);
        }
    }
    qDebug().noquote() << "download bimproj  success : " + guid;
    RecordLocalProject(guid);
    return true;
}

bool CProjectMgr::downLoadProjRes(const QString& guid, const QString& relativePath, const QString& localPath) {
    // For guid "ab12" and relativePath "res/a.png" this gives "/proj_ab12/res/a.png". localPath is
    // used as it comes, without the data directory in front.
    const QString serverPath = "/proj_" + guid + "/" + relativePath;
    QString error;
    WaitRequest(m_projMgr->GetNetAccess()->DownloadFileAry({serverPath.toStdWString()}, {localPath.toStdWString()}),
                error);
    if (!error.isEmpty()) {
        qDebug().noquote() << "downLoadProjRes:" + serverPath + " falid, error:" + error;
        return false;
    }
    return true;
}

// Gives true whenever the manager is there, even if the folder could not be removed; that case is
// only logged.
bool CProjectMgr::DeleteLocalProject(const QString& guid) {
    if (!m_projMgr) return false;
    // The sub-projects come from the registry, so they are handled before this project's entry is
    // removed at the end.
    for (const QString& sub : RegistrySubProjects(guid)) {
        m_projMgr->OpenProj(GuidOf(sub), std::wstring());
        m_projMgr->ReloadProj(GuidOf(sub));
    }
    // A copy left by a failed download is not open: it is opened to be
    // removed, and a folder that cannot be opened goes as it is.
    if (IsProjectGuid(guid)) {
        if (GetProj(guid)) m_projMgr->RemoveProj(GuidOf(guid));
        // The folder is removed with everything in it, so its name is built only from a text that
        // passed IsProjectGuid. RemoveProj may have taken the folder away already, hence the test
        // that it exists.
        const QString folder = m_dataDir + "/proj_" + guid;
        if (QDir(folder).exists() && !QDir(folder).removeRecursively())
            qWarning().noquote() << "DeleteLocalProject could not remove" << folder;
    }
    if (CLocalProjectInfoMgr* registry = LocalRegistry()) registry->RemoveLocalProject(guid);
    return true;
}

// Tells three outcomes apart: allowed, refused by the service, and no answer. Both failures leave
// their text in ServiceError; msg is set only when the refusal is readable JSON.
bool CProjectMgr::CanAppIdUpload(const QString& appId, QString& msg) {
    QString error;
    if (!WaitRequest(m_projMgr->GetNetAccess()->CanAppIdUpload(appId.toStdWString()), error)) {
        qDebug().noquote() << "CProjectMgr::CanAppIdUpload GetProjStatus error: " + error;
        ServiceError() = error;
        return false;
    }
    // The request was answered here, so an error text is the service's refusal and no text means
    // that the upload is allowed.
    if (error.isEmpty()) return true;
    const QJsonDocument reply = QJsonDocument::fromJson(error.toUtf8());
    ServiceError() = error;
    if (reply.isEmpty() || reply.isNull()) return false;
    msg = reply.object().value("msg").toString();
    return false;
}

bool CProjectMgr::UploadProject(const QString& guid, const bool& full) {
    // Stands before the signal and the first return, so each beforeUpload is followed by its
    // afterUpload.
    AfterUploadGuard guard(this, guid);
    emit beforeUpload(guid);
    if (!m_projMgr) return false;
    // A project that is not open is opened from its local copy, so a scene
    // project's sub-projects go up with it.
    ZKSmartDB::IZKDBProj* project = GetProj(guid);
    const QString name = project ? QString::fromStdWString(project->GetName()) : QString();
    qDebug().noquote() << "start UploadProject proj, proj:" + name + " guid:" + guid;
    // The main project goes up before its sub-projects. If one of those fails later, the result is
    // false although the main project is already on the server.
    if (!m_projMgr->UploadProj(GuidOf(guid), DataDirW(), full, nullptr)) {
        qDebug().noquote() << "start UploadProject proj failed, projName:" + name + " guid:" + guid;
        return false;
    }
    if (project && project->GetType() == kCimType) {
        for (const QString& sub : RegistrySubProjects(guid)) {
            ZKSmartDB::IZKDBProj* subProject = m_projMgr->OpenProj(GuidOf(sub), DataDirW());
            // A state that cannot be read is no "not on the server".
            int state = 0;
            if (!GetProjStatus(sub, state)) {
                qDebug().noquote() << "start UploadProject subProj status unknown, subGuid:" + sub;
                return false;
            }
            // Only states 0 and 2 need an upload. With sub-projects in states 1, 0 and 2, the
            // first is skipped and the other two go up.
            if (state != 0 && state != 2) continue;
            if (!m_projMgr->UploadProj(GuidOf(sub), DataDirW(), full, nullptr)) {
                const QString subName = subProject ? QString::fromStdWString(subProject->GetName()) : QString();
                qDebug().noquote() << "start UploadProject subProj failed, projName:" + name + " guid:" + guid +
                                          " subName:" + subName + " subGuid:" + sub;
                return false;
            }
        }
    }
    qDebug().noquote() << "start UploadProject proj success, projName:" + name + " guid:" + guid;
    return true;
}

// Works from the outside in: sub-projects of a CIM project, then related projects under an
// organisation, then the project itself. The first failure ends it, and what was updated before
// stays updated.
bool CProjectMgr::UpdateProject(const QString& guid) {
    ZKSmartDB::IZKDBProj* project = m_projMgr->OpenProj(GuidOf(guid), std::wstring());
    if (project && project->GetType() == kCimType) {
        for (const QString& sub : RegistrySubProjects(guid)) {
            if (!m_projMgr->UpdateProj(GuidOf(sub), DataDirW())) {
                qDebug().noquote() << "CProjectMgr::UpdateProject UploadProject subProj failed, projID:" + sub;
                return false;
            }
        }
    }
    if (HasOrganisation()) {
        QSet<QString> related;
        GetRelProjGuids(guid, related);
        for (const QString& relatedGuid : related) {
            // Related projects are updated only in state 3, unlike the sub-projects above, which
            // are updated whatever their state.
            if (GetProjStatus(relatedGuid) != 3) continue;
            if (!m_projMgr->UpdateProj(GuidOf(relatedGuid), DataDirW())) {
                qDebug().noquote() << "CProjectMgr::UpdateProject UploadProject bimProj failed, projID:" + relatedGuid;
                return false;
            }
        }
    }
    return m_projMgr->UpdateProj(GuidOf(guid), DataDirW());
}

// The main project is brought up to date first, because its sub-projects are then looked up in the
// data directory.
bool CProjectMgr::SyncProject(const QString& guid) {
    if (!SyncStep(guid)) return false;
    std::set<ZKSmartFormat::SZKFTGuid> subProjects;
    m_projMgr->GetSubProjGuidSet(GuidOf(guid), DataDirW(), subProjects);
    for (const ZKSmartFormat::SZKFTGuid& sub : subProjects)
        if (!SyncStep(TextOf(sub))) return false;
    return true;
}

// Brings one project in line with the server and then to the current data format. Only state 3
// causes an update; any other state goes straight on to the upgrade check.
bool CProjectMgr::SyncStep(const QString& guid) {
    const ZKSmartFormat::SZKFTGuid id = GuidOf(guid);
    int state = 0;
    if (!m_projMgr->CompareProjVersion(id, DataDirW(), state)) {
        qWarning().noquote() << "GetProjStatus failed" << GetLastError();
        return false;
    }
    if (state == 3 && !m_projMgr->UpdateProj(id, DataDirW())) {
        qWarning().noquote() << "UpdateProj failed" << GetLastError();
        return false;
    }
    // Checked after the update, so that the decision is made on the data the update has left in
    // the data directory.
    ZKSmartDB::IZKDBUpgradeMgr* upgrades = m_projMgr->GetUpgradeMgr();
    if (!upgrades->NeedUpgrade(id, DataDirW())) return true;
    return upgrades->UpgradeProj(id, DataDirW());
}

}  // namespace HalvoEditor
