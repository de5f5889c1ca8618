#include "plugins/engine/project/CServerProjectModel.h"

#include <QDebug>

#include <algorithm>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBUpdateMgr.h"
#include "core/db/base/RuntimeInternals.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/providers/CZKDBMod3DTileProvider.h"
#include "core/db/providers/CZKDBModI3sProvider.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "framework/kernel/IFramework.h"
#include "framework/kernel/ThreadController.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/project/CUnigineProjectMgr.h"

namespace QORA {
namespace UNIGINE {

namespace {

const QString kBimProjectType = QStringLiteral("BIM");

ZKSmartDB::IZKDBProjMgr* DbProjMgr() {
    return ZKSmartDB::GetIDBDirector()->GetProjMgr();
}

ICompMgr* CompMgr() {
    return dynamic_cast<ICompMgr*>(GetFramework()->GetMgrObject(QString::fromLatin1(kCompMgrName)));
}

IUnigineProjectMgr* ProjectMgr() {
    return dynamic_cast<IUnigineProjectMgr*>(GetFramework()->GetMgrObject(QString::fromLatin1(kProjectMgrName)));
}

// The layer's map point at the middle height of its border.
bool LayerCentre(const ZKSmartDB::CZKDBMod& mod, CZKIMPosition centre, CZKIMPosition& out) {
    ZKSmartPyramid::SZKTLBorderInfo border;
    mod.GetBorderInfo(border);
    centre.SetZ(border.bottom + border.height / 2.0);
    out = centre;
    return true;
}

}  // namespace

CServerProjectModel::CServerProjectModel() : m_propertyInfo(this), m_visibleMgr(this) {}

CServerProjectModel::~CServerProjectModel() = default;

bool CServerProjectModel::Init(const QString& guid) {
    if (m_project || !DbProjMgr()) return false;
    m_project = DbProjMgr()->OpenProj(GuidOf(guid), std::wstring());
    // Kept as text: a load's completion may run after the project is closed.
    if (m_project) m_guid = GuidText(m_project->GetGuid());
    return m_project != nullptr;
}

bool CServerProjectModel::IsCancelled() {
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    return m_cancel;
}

void CServerProjectModel::DownloadModelStores() {
    ZKSmartDB::IZKDBBimMgr* bimMgr = m_project->GetBimMgr();
    if (!DbProjMgr() || !bimMgr) return;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    bimMgr->GetBimProjGuidAry(guids);
    for (const ZKSmartFormat::SZKFTGuid& guid : guids) {
        if (!bimMgr->IsBimProjLocal(guid)) continue;
        std::wstring error;
        try {
            error = bimMgr->DownloadBimProjStore(guid).get();
        } catch (const pplx::task_canceled&) {
            return;
        }
        if (!error.empty())
            qDebug().noquote() << "CServerProjectModel::DownLoadModelProj DownloadModelProjDb3 failed cGuid:" +
                                      GuidText(guid) + " error:" + QString::fromStdWString(error);
    }
}

void CServerProjectModel::AsyncInitComponentInformation() {
    if (m_jobId != 0 || !m_project) return;
    m_loading = true;
    DownloadModelStores();
    ShowInScene();
    if (!m_project->LoadUnresNode() && DbProjMgr() && !DbProjMgr()->GetLastError().empty())
        qDebug().noquote() << "CServerProjectModel::AsyncInitComponentInformation loadUnRes error, projGuid:" +
                                  GetGuid() + " error:" + QString::fromStdWString(DbProjMgr()->GetLastError());
    m_propertyInfo.Load();
    {
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        m_cancel = false;
    }
    // The managers are taken here, on the UI thread; the project manager
    // stops every load before either of them goes.
    IUnigineProjectMgr* projectMgr = ProjectMgr();
    ICompMgr* compMgr = CompMgr();
    const QSharedPointer<CServerProjectModel> self = sharedFromThis();
    const QWeakPointer<CServerProjectModel> weak = self;
    m_jobId = ThreadController::getInstance()->work(
        [self, projectMgr, compMgr] { return self->LoadComponents(projectMgr, compMgr); },
        [weak](bool) {
            const QSharedPointer<CServerProjectModel> model = weak.toStrongRef();
            if (!model) return;
            model->m_loading = false;
            model->NotifyLoaded();
            model->m_jobId = 0;
            model->m_workId = 0;
        });
    m_workId = m_jobId;
}

bool CServerProjectModel::LoadComponents(IUnigineProjectMgr* projectMgr, ICompMgr* compMgr) {
    auto* dbMgr = dynamic_cast<ZKSmartDB::ProjMgrInternal*>(m_project->GetProjMgr());
    if (!projectMgr || !compMgr || !dbMgr) return true;
    // Stopping is asked for between batches of components, so that Unload waits briefly.
    const auto cancelled = [this] { return IsCancelled(); };
    if (!dbMgr->LoadProjCompUntil(m_project, cancelled)) return false;
    compMgr->LoadProjectComps(GetGuid());
    QMap<QString, QString> bindings;
    compMgr->GetBimBindings(GetGuid(), bindings);
    QStringList work = bindings.values();
    if (GetType() == kBimProjectType) work.append(GetGuid());
    for (const QString& guid : work) {
        QSharedPointer<IServerProjectModel> record;
        projectMgr->GetProjectRecord(record, guid, true);
        if (!record) continue;
        QList<ZKSmartDB::IZKDBProj*> projects;
        record->GetBimProjects(projects);
        // Components loaded so far stay.
        for (ZKSmartDB::IZKDBProj* project : projects)
            if (!dbMgr->LoadProjCompUntil(project, cancelled)) return false;
        compMgr->LoadProjectComps(guid);
    }
    m_visibleMgr.InitVisibility();
    return true;
}

void CServerProjectModel::Unload() {
    {
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        m_cancel = true;
    }
    // The components the load is registering go next, and the caller may
    // close the project: the load ends first. Its completion still runs.
    if (m_jobId) ThreadController::getInstance()->wait(m_jobId);
    m_jobId = 0;
    ICompMgr* compMgr = CompMgr();
    if (!compMgr) return;
    QMap<QString, QString> bindings;
    compMgr->GetBimBindings(GetGuid(), bindings);
    IUnigineProjectMgr* projectMgr = ProjectMgr();
    for (const QString& guid : bindings) {
        compMgr->UnloadProjectComps(guid);
        if (projectMgr) projectMgr->CloseProject(guid, false);
    }
    compMgr->UnloadProjectComps(GetGuid());
}

void CServerProjectModel::StopLoading() {
    {
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        m_cancel = true;
    }
    if (m_workId) ThreadController::getInstance()->quit(m_workId);
    m_workId = m_jobId = 0;
    m_loading = false;
}

void CServerProjectModel::NotifyLoaded() {
    if (auto* projectMgr = dynamic_cast<CUnigineProjectMgr*>(ProjectMgr())) projectMgr->NotifyProjectLoaded(GetGuid());
}

bool CServerProjectModel::IsLoading() {
    return m_loading;
}

void CServerProjectModel::GetBimProjects(QList<ZKSmartDB::IZKDBProj*>& out) {
    ZKSmartDB::IZKDBBimMgr* bimMgr = m_project ? m_project->GetBimMgr() : nullptr;
    if (!bimMgr || !DbProjMgr()) return;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    bimMgr->GetBimProjGuidAry(guids);
    for (const ZKSmartFormat::SZKFTGuid& guid : guids)
        if (ZKSmartDB::IZKDBProj* bim = bimMgr->LoadBimProj(guid)) out.append(bim);
}

void CServerProjectModel::GetBimBox(CZKIMBoundingBox& box) {
    QList<ZKSmartDB::IZKDBProj*> projects;
    GetBimProjects(projects);
    for (ZKSmartDB::IZKDBProj* project : projects) {
        CZKIMBoundingBox bimBox;
        if (project->GetBimResBox(bimBox)) box.AddBox(bimBox);
    }
}

ZKSmartDB::IZKDBProj* CServerProjectModel::LoadBimProject(const QString& guid) {
    ZKSmartDB::IZKDBBimMgr* bimMgr = GetBimMgrFor(guid);
    return bimMgr ? bimMgr->LoadBimProj(GuidOf(guid)) : nullptr;
}

ZKSmartDB::IZKDBBimMgr* CServerProjectModel::GetBimMgrFor(const QString& guid) {
    if (!m_project || guid.isEmpty()) return nullptr;
    ZKSmartDB::IZKDBBimMgr* bimMgr = m_project->GetBimMgr();
    return bimMgr && bimMgr->HasBimProj(GuidOf(guid)) ? bimMgr : nullptr;
}

void CServerProjectModel::GetBimProjectGuids(std::vector<std::wstring>& out) {
    ZKSmartDB::IZKDBBimMgr* bimMgr = m_project ? m_project->GetBimMgr() : nullptr;
    if (!bimMgr) return;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    bimMgr->GetBimProjGuidAry(guids);
    for (const ZKSmartFormat::SZKFTGuid& guid : guids) out.push_back(guid.GetText());
}

QString CServerProjectModel::GetGuid() {
    return m_project ? m_guid : QString();
}

QString CServerProjectModel::GetType() {
    return m_project ? QString::fromStdWString(m_project->GetType()) : QString();
}

QString CServerProjectModel::GetName() {
    return m_project ? QString::fromStdWString(m_project->GetName()) : QString();
}

void CServerProjectModel::ShowInScene() {
    ZKSmartDB::IZKDBUpdateMgr* updateMgr = m_project && DbProjMgr() ? DbProjMgr()->GetUpdateMgr() : nullptr;
    if (updateMgr) updateMgr->ShowProj(m_project);
}

void CServerProjectModel::HideInScene() {
    ZKSmartDB::IZKDBUpdateMgr* updateMgr = m_project && DbProjMgr() ? DbProjMgr()->GetUpdateMgr() : nullptr;
    if (updateMgr) updateMgr->HideProj(m_project);
}

bool CServerProjectModel::SaveChange() {
    return m_project && DbProjMgr() && DbProjMgr()->SaveChange();
}

ZKSmartDB::CZKDBMod* CServerProjectModel::ProviderOf(const QString& compGuid) {
    ICompMgr* compMgr = CompMgr();
    IComp* comp = compMgr ? compMgr->GetComp(compGuid) : nullptr;
    if (!comp || !DbProjMgr()) return nullptr;
    const QSet<QString>& assemblies = comp->GetAssGuids();
    if (assemblies.isEmpty()) return nullptr;
    const QString first = *std::min_element(assemblies.begin(), assemblies.end());
    return DbProjMgr()->GetMod(GuidOf(first));
}

bool CServerProjectModel::GetTileCenter(const QString& compGuid, CZKIMPosition& out) {
    const auto* provider = dynamic_cast<ZKSmartDB::CZKDBModTileProvider*>(ProviderOf(compGuid));
    CZKIMPosition centre;
    return provider && provider->GetCenterMapPt(centre) && LayerCentre(*provider, centre, out);
}

bool CServerProjectModel::Get3DTilesCenter(const QString& compGuid, CZKIMPosition& out) {
    const auto* provider = dynamic_cast<ZKSmartDB::CZKDBMod3DTileProvider*>(ProviderOf(compGuid));
    return provider && LayerCentre(*provider, provider->Get3DTileCenterMapPt(), out);
}

bool CServerProjectModel::GetI3sCenter(const QString& compGuid, CZKIMPosition& out) {
    const auto* provider = dynamic_cast<ZKSmartDB::CZKDBModI3sProvider*>(ProviderOf(compGuid));
    CZKIMPosition centre;
    return provider && provider->GetCenterMapPt(centre) && LayerCentre(*provider, centre, out);
}

bool CServerProjectModel::CenterTileProvider(const QString& compGuid) {
    auto* provider = dynamic_cast<ZKSmartDB::CZKDBModTileProvider*>(ProviderOf(compGuid));
    if (provider) provider->ChangeProjMapCenterPt();
    return provider != nullptr;
}

bool CServerProjectModel::Center3DTilesProvider(const QString& compGuid) {
    auto* provider = dynamic_cast<ZKSmartDB::CZKDBMod3DTileProvider*>(ProviderOf(compGuid));
    if (provider) provider->ChangeProjMapCenterPt();
    return provider != nullptr;
}

bool CServerProjectModel::CenterI3sProvider(const QString& compGuid) {
    auto* provider = dynamic_cast<ZKSmartDB::CZKDBModI3sProvider*>(ProviderOf(compGuid));
    if (provider) provider->ChangeProjMapCenterPt();
    return provider != nullptr;
}

void CServerProjectModel::SetValue(const std::wstring& key, const QString& value) {
    m_values.insert(key, value);
}

QString CServerProjectModel::GetValue(const std::wstring& key) {
    return m_values.value(key);
}

void CServerProjectModel::ReloadComponents() {
    ZKSmartDB::IZKDBProjMgr* dbMgr = m_project ? m_project->GetProjMgr() : nullptr;
    if (!dbMgr) return;
    dbMgr->LoadProjComp(m_project);
    QList<ZKSmartDB::IZKDBProj*> projects;
    GetBimProjects(projects);
    for (ZKSmartDB::IZKDBProj* project : projects) dbMgr->LoadProjComp(project);
    if (ICompMgr* compMgr = CompMgr()) compMgr->LoadProjectComps(GetGuid());
}

}  // namespace UNIGINE
}  // namespace QORA
