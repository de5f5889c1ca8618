/*
 * Passes the editor's project requests to the project manager, looked up anew for each call, and
 * reports back to the editor context. OpenProject sets the current GUID, which GetCurProject
 * resolves to a record and OnProjectLoaded uses as its filter. The constructor and destructor pair
 * the observer registration through which load notices arrive.
 */
#include "plugins/editor/core/ProjectAccess.h"

#include "framework/kernel/IFramework.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/editor/core/CEditFrame.h"
#include "plugins/editor/core/CEditorContextMgr.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::IServerProjectModel;
using QORA::UNIGINE::IUnigineProjectMgr;

IUnigineProjectMgr* Projects() {
    return BIZHUB::FindMgr<IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
}

}  // namespace

// Registration is tried only once, so the project manager must exist before this object for load
// notices to arrive.
ProjectAccess::ProjectAccess(CEditorContextMgr& context) : m_context(context) {
    if (IUnigineProjectMgr* projects = Projects()) projects->AddProjectObserver(this);
}

// Unregisters so that the manager does not keep a pointer to a destroyed observer.
ProjectAccess::~ProjectAccess() {
    if (IUnigineProjectMgr* projects = Projects()) projects->RemoveProjectObserver(this);
}

bool ProjectAccess::LoginByToken(const QString& token, const QString& cookies) {
    IUnigineProjectMgr* projects = Projects();
    return projects && projects->LoginByToken(token, cookies);
}

bool ProjectAccess::DownloadProjects(const QStringList& guids, const QString& rootDir, bool bimMode) {
    IUnigineProjectMgr* projects = Projects();
    return projects && projects->DownloadProject(guids, rootDir, false, bimMode);
}

bool ProjectAccess::OpenProject(const QString& guid) {
    if (!QORA::GetFramework()->GetCommandMgr()->Exec(QStringLiteral("OPENPROJECT"), guid)) return false;
    // Set only after the command succeeds, so a failed open keeps the former project current, and
    // before the context is told, so GetCurProject already answers for the new project.
    m_current = guid;
    m_context.OnProjectOpened(guid);
    return true;
}

QSharedPointer<IServerProjectModel> ProjectAccess::GetCurProject() {
    QSharedPointer<IServerProjectModel> record;
    if (IUnigineProjectMgr* projects = Projects(); projects && !m_current.isEmpty())
        projects->GetProjectRecord(record, m_current, false);
    return record;
}

bool ProjectAccess::IsMainProject(const QString& guid) {
    IUnigineProjectMgr* projects = Projects();
    if (!projects) return false;
    QSharedPointer<IServerProjectModel> record;
    projects->GetProjectRecord(record, guid, false);
    // In the BIM mode the GUID no longer matters: even one without a record counts as main.
    return (record && record->GetType() == QLatin1String("CIM")) || projects->GetBimMode();
}

bool ProjectAccess::SaveProject(const QString& guid) {
    IUnigineProjectMgr* projects = Projects();
    if (!projects) return false;
    QSharedPointer<IServerProjectModel> record;
    projects->GetProjectRecord(record, guid, false);
    // A GUID without a record gives false, the same answer as a failed save.
    return record && record->SaveChange();
}

void ProjectAccess::SetMode(int mode) {
    m_mode = mode;
    m_context.OnModeChanged();
}

void ProjectAccess::OnProjectLoaded(const QString& projGuid) {
    // Loads of projects other than the current one are not passed on.
    if (projGuid == m_current) m_context.OnProjectReady(projGuid);
}

}  // namespace Terrix
