/*
 * Follows one project of the model database through opening, background loading of its components,
 * unloading, and questions about its BIM projects and map layers. Init stores the GUID, and
 * GetProject looks the open project up by it on each call, so methods that need the database
 * project give up when it is closed. AsyncInitComponentInformation prepares on the calling thread
 * and hands LoadComponents to a worker, which polls the cancel flag shared under m_cancelMutex.
 * Unload and StopLoading both set that flag, but after Unload the model can load again.
 */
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

// Asked of the director at every use, so a replaced manager is picked up. It may be null; callers
// test it or rule that out by a successful GetProject.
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
    // A border with bottom 10 and height 40 puts the point at z = 30; x and y stay as the caller
    // passed them.
    centre.SetZ(border.bottom + border.height / 2.0);
    out = centre;
    // The constant result lets callers end an && chain with this call.
    return true;
}

}  // namespace

CServerProjectModel::CServerProjectModel() : m_propertyInfo(this), m_visibleMgr(this) {}

CServerProjectModel::~CServerProjectModel() = default;

bool CServerProjectModel::Init(const QString& guid) {
    // A model that already holds a project refuses a second Init, so its GUID stays the same once
    // set.
    if (m_held || !DbProjMgr()) return false;
    ZKSmartDB::IZKDBProj* project = DbProjMgr()->OpenProj(GuidOf(guid), std::wstring());
    if (!project) return false;
    // Taken from the opened project, not from the text passed in, because GetProject compares it
    // with the database's own value.
    m_projectGuid = project->GetGuid();
    m_guid = GuidText(m_projectGuid);
    m_held = true;
    return true;
}

// Callers take the pointer anew for each operation instead of keeping it across calls that may
// close projects.
ZKSmartDB::IZKDBProj* CServerProjectModel::GetProject() {
    ZKSmartDB::IZKDBProjMgr* dbMgr = m_held ? DbProjMgr() : nullptr;
    if (!dbMgr) return nullptr;
    for (ZKSmartDB::IZKDBProj* project : dbMgr->GetProjAry())
        if (project->GetGuid() == m_projectGuid) return project;
    return nullptr;
}

// The worker polls this while another thread may be setting the flag, hence the mutex.
bool CServerProjectModel::IsCancelled() {
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    return m_cancel;
}

// Blocks the calling thread on one download after another. A failed download is logged and the
// next one tried, while a cancelled task ends the round; the component load goes on in either
// case.
void CServerProjectModel::DownloadModelStores(ZKSmartDB::IZKDBProj& project) {
    ZKSmartDB::IZKDBBimMgr* bimMgr = project.GetBimMgr();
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
    ZKSmartDB::IZKDBProj* project = GetProject();
    // A call during a running load, or on a closed project, returns before any state is changed.
    if (m_jobId != 0 || !project) return;
    m_loading = true;
    DownloadModelStores(*project);
    ShowInScene();
    // A false result is logged only when the database also gives an error text, and it does not
    // stop the load.
    if (!project->LoadUnresNode() && DbProjMgr() && !DbProjMgr()->GetLastError().empty())
        qDebug().noquote() << "CServerProjectModel::AsyncInitComponentInformation loadUnRes error, projGuid:" +
                                  GetGuid() + " error:" + QString::fromStdWString(DbProjMgr()->GetLastError());
    m_propertyInfo.Load();
    {
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        // Cleared before the work starts: a flag left over from an earlier Unload would end the
        // new load at its first check.
        m_cancel = false;
    }
    // The managers are taken here, on the UI thread; the project manager
    // stops every load before either of them goes.
    IUnigineProjectMgr* projectMgr = ProjectMgr();
    ICompMgr* compMgr = CompMgr();
    // The worker keeps the model alive, the completion does not: if the last owner has gone by
    // then, nobody is notified. sharedFromThis needs the model to be owned by a QSharedPointer
    // already.
    const QSharedPointer<CServerProjectModel> self = sharedFromThis();
    const QWeakPointer<CServerProjectModel> weak = self;
    m_jobId = ThreadController::getInstance()->work(
        [self, projectMgr, compMgr] { return self->LoadComponents(projectMgr, compMgr); },
        [weak](bool) {
            const QSharedPointer<CServerProjectModel> model = weak.toStrongRef();
            if (!model) return;
            // Cleared before NotifyLoaded, so that IsLoading already answers false when the
            // observers hear of the load.
            model->m_loading = false;
            model->NotifyLoaded();
            model->m_jobId = 0;
            model->m_workId = 0;
        });
    // The same id is kept twice because Unload clears only m_jobId; StopLoading can then still
    // quit work whose completion is pending.
    m_workId = m_jobId;
}

// Loads the project's own components first, then those of the BIM projects bound to them. With no
// managers or a closed project there is nothing to do, which counts as finished and not as
// cancelled.
bool CServerProjectModel::LoadComponents(IUnigineProjectMgr* projectMgr, ICompMgr* compMgr) {
    ZKSmartDB::IZKDBProj* project = GetProject();
    auto* dbMgr = project ? dynamic_cast<ZKSmartDB::ProjMgrInternal*>(project->GetProjMgr()) : nullptr;
    if (!projectMgr || !compMgr || !dbMgr) return true;
    // Stopping is asked for between batches of components, so that Unload waits briefly.
    const auto cancelled = [this] { return IsCancelled(); };
    if (!dbMgr->LoadProjCompUntil(project, cancelled)) return false;
    // The project's components go to the component manager before it is asked for the bindings
    // between them and BIM projects.
    compMgr->LoadProjectComps(GetGuid());
    QMap<QString, QString> bindings;
    compMgr->GetBimBindings(GetGuid(), bindings);
    // With bindings c1 to A and c2 to B, the work is A, B; a project P of type BIM adds itself,
    // giving A, B, P.
    QStringList work = bindings.values();
    if (GetType() == kBimProjectType) work.append(GetGuid());
    for (const QString& guid : work) {
        QSharedPointer<IServerProjectModel> record;
        // Opens the bound project if it has no record yet. This takes the project manager's mutex
        // on the loading thread, so no thread may wait for this load while holding that mutex.
        projectMgr->GetProjectRecord(record, guid, true);
        if (!record) continue;
        QList<ZKSmartDB::IZKDBProj*> projects;
        record->GetBimProjects(projects);
        // Components loaded so far stay.
        for (ZKSmartDB::IZKDBProj* bim : projects)
            if (!dbMgr->LoadProjCompUntil(bim, cancelled)) return false;
        compMgr->LoadProjectComps(guid);
    }
    // Reached only by a load that ran to its end; a cancelled one leaves the visibility as it was.
    m_visibleMgr.InitVisibility();
    return true;
}

// Usable with or without a running load. It keeps the GUID and m_held, so
// AsyncInitComponentInformation can be called again afterwards.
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
    // Iterating a QMap yields its values, here the GUIDs of the bound BIM projects and not the
    // keys.
    for (const QString& guid : bindings) {
        compMgr->UnloadProjectComps(guid);
        // Passing false drops the manager's record without removing the project from the database.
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

// True from construction on, not just from the start of a load, until a completion or StopLoading
// clears it.
bool CServerProjectModel::IsLoading() {
    return m_loading;
}

// Appends to the list without clearing it, and loads the BIM projects on the way; those that fail
// to load are left out.
void CServerProjectModel::GetBimProjects(QList<ZKSmartDB::IZKDBProj*>& out) {
    ZKSmartDB::IZKDBProj* project = GetProject();
    ZKSmartDB::IZKDBBimMgr* bimMgr = project ? project->GetBimMgr() : nullptr;
    if (!bimMgr) return;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    bimMgr->GetBimProjGuidAry(guids);
    for (const ZKSmartFormat::SZKFTGuid& guid : guids)
        if (ZKSmartDB::IZKDBProj* bim = bimMgr->LoadBimProj(guid)) out.append(bim);
}

// Grows the caller's box, so what it held before stays included. Projects that give no box are
// skipped.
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

// Null unless the GUID belongs to a BIM project of this project, so a result also answers whether
// it is attached.
ZKSmartDB::IZKDBBimMgr* CServerProjectModel::GetBimMgrFor(const QString& guid) {
    ZKSmartDB::IZKDBProj* project = guid.isEmpty() ? nullptr : GetProject();
    ZKSmartDB::IZKDBBimMgr* bimMgr = project ? project->GetBimMgr() : nullptr;
    return bimMgr && bimMgr->HasBimProj(GuidOf(guid)) ? bimMgr : nullptr;
}

void CServerProjectModel::GetBimProjectGuids(std::vector<std::wstring>& out) {
    ZKSmartDB::IZKDBProj* project = GetProject();
    ZKSmartDB::IZKDBBimMgr* bimMgr = project ? project->GetBimMgr() : nullptr;
    if (!bimMgr) return;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    bimMgr->GetBimProjGuidAry(guids);
    for (const ZKSmartFormat::SZKFTGuid& guid : guids) out.push_back(guid.GetText());
}

// Still answers after the database project is closed, unlike GetType and GetName, which then
// return an empty string.
QString CServerProjectModel::GetGuid() {
    return m_held ? m_guid : QString();
}

QString CServerProjectModel::GetType() {
    ZKSmartDB::IZKDBProj* project = GetProject();
    return project ? QString::fromStdWString(project->GetType()) : QString();
}

QString CServerProjectModel::GetName() {
    ZKSmartDB::IZKDBProj* project = GetProject();
    return project ? QString::fromStdWString(project->GetName()) : QString();
}

void CServerProjectModel::ShowInScene() {
    ZKSmartDB::IZKDBProj* project = GetProject();
    ZKSmartDB::IZKDBUpdateMgr* updateMgr = project ? DbProjMgr()->GetUpdateMgr() : nullptr;
    if (updateMgr) updateMgr->ShowProj(project);
}

void CServerProjectModel::HideInScene() {
    ZKSmartDB::IZKDBProj* project = GetProject();
    ZKSmartDB::IZKDBUpdateMgr* updateMgr = project ? DbProjMgr()->GetUpdateMgr() : nullptr;
    if (updateMgr) updateMgr->HideProj(project);
}

// Saves through the database manager as a whole, not this project alone; false when the project is
// closed.
bool CServerProjectModel::SaveChange() {
    return GetProject() && DbProjMgr()->SaveChange();
}

ZKSmartDB::CZKDBMod* CServerProjectModel::ProviderOf(const QString& compGuid) {
    ICompMgr* compMgr = CompMgr();
    IComp* comp = compMgr ? compMgr->GetComp(compGuid) : nullptr;
    if (!comp || !DbProjMgr()) return nullptr;
    const QSet<QString>& assemblies = comp->GetAssGuids();
    if (assemblies.isEmpty()) return nullptr;
    // A QSet has no stable order, so the smallest GUID is taken to get the same assembly every
    // time: {b2, a1} gives a1.
    const QString first = *std::min_element(assemblies.begin(), assemblies.end());
    return DbProjMgr()->GetMod(GuidOf(first));
}

// The cast picks out tile layers: a component of another kind gives false and leaves the output
// untouched.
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

// The result tells whether the component has a provider of this type, not how the centring went.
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

// Runs entirely on the calling thread and ignores the cancel flag. It covers the project and its
// attached BIM projects, but not the bindings that LoadComponents follows.
void CServerProjectModel::ReloadComponents() {
    ZKSmartDB::IZKDBProj* project = GetProject();
    ZKSmartDB::IZKDBProjMgr* dbMgr = project ? project->GetProjMgr() : nullptr;
    if (!dbMgr) return;
    dbMgr->LoadProjComp(project);
    QList<ZKSmartDB::IZKDBProj*> projects;
    GetBimProjects(projects);
    for (ZKSmartDB::IZKDBProj* bim : projects) dbMgr->LoadProjComp(bim);
    if (ICompMgr* compMgr = CompMgr()) compMgr->LoadProjectComps(GetGuid());
}

}  // namespace UNIGINE
}  // namespace QORA
