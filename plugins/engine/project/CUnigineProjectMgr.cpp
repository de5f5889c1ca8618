/*
 * Keeps a record, a CServerProjectModel, for the projects opened through it, and runs loading,
 * closing, imports and model changes on them. OpenProjects makes the records, LoadProjects starts
 * their component loads and marks them loaded, and CloseProjects undoes both. Imports and model
 * changes share one path: find the record, let the database do the work, reload the components,
 * then tell the observers. Refuse keeps the reason of a failure for LastError. The record, loaded
 * and main lists share one recursive mutex, which is released before models are loaded or stopped
 * and before observers are called, because a loading thread may ask for records too.
 */
#include "plugins/engine/project/CUnigineProjectMgr.h"

#include <QCoreApplication>
#include <QUuid>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/IZKDBUpdateMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/store/net/CZKDBNetAccess.h"
#include "framework/kernel/IFramework.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/ZkgImportOptions.h"
#include "plugins/engine/project/CServerProjectModel.h"

namespace QORA {
namespace UNIGINE {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

const QString kCimType = QStringLiteral("CIM");
const QString kBimType = QStringLiteral("BIM");
const std::wstring kDwgType = L"DWG";
const std::wstring kClusterType = L"CLUSTER";
const std::wstring kFbxTypeParam = L"pa_fbxType";
constexpr int kObserverPriority = 5;
// Engine scenes are imported with their images at most this size.
constexpr int kSceneImageSize = 512;

// Returned as a set so that ImportFbxModel can look up quickly which clusters were there before an
// import.
std::set<ZKSmartDB::CZKDBMod*> Clusters(ZKSmartDB::IZKDBProjMgr& dbMgr, ZKSmartDB::IZKDBProj* project) {
    std::vector<ZKSmartDB::CZKDBMod*> mods;
    dbMgr.GetModAry(project, mods, kClusterType);
    return std::set<ZKSmartDB::CZKDBMod*>(mods.begin(), mods.end());
}

// Ids a server hands out become folder names: only real GUIDs are taken.
bool IsGuidText(const QString& text) {
    // Text that does not parse as a GUID gives a null QUuid.
    return !QUuid::fromString(text).isNull();
}

}  // namespace

CUnigineProjectMgr::CUnigineProjectMgr() = default;

CUnigineProjectMgr::~CUnigineProjectMgr() = default;

ZKSmartDB::IZKDBProjMgr* CUnigineProjectMgr::DbProjMgr() {
    return ZKSmartDB::GetIDBDirector()->GetProjMgr();
}

bool CUnigineProjectMgr::UnInit() {
    QList<QSharedPointer<CServerProjectModel>> records;
    {
        Lock lock(m_mutex);
        // The copied shared pointers keep the models alive while they are stopped outside the
        // lock.
        records = m_records.values();
    }
    // Not under the lock: a load being stopped may still ask for records.
    for (const QSharedPointer<CServerProjectModel>& record : records) record->StopLoading();
    Lock lock(m_mutex);
    // Cleared only after the loads have ended, under a second, separate lock.
    m_records.clear();
    m_loaded.clear();
    m_mainProjects.clear();
    return true;
}

// Null when the project cannot be opened or is not in the database's open list. The model must be
// created through QSharedPointer, since its load calls sharedFromThis.
QSharedPointer<CServerProjectModel> CUnigineProjectMgr::MakeModel(const QString& guid) {
    auto model = QSharedPointer<CServerProjectModel>::create();
    if (!model->Init(guid) || !model->GetProject()) return {};
    return model;
}

// Holds the reason of the latest refusal; a later success does not clear it, so it means something
// only right after a failed call.
QString CUnigineProjectMgr::LastError() const {
    Lock lock(m_mutex);
    return m_lastError;
}

// The constant false lets callers record the reason and fail in one return statement.
bool CUnigineProjectMgr::Refuse(const QString& reason) {
    Lock lock(m_mutex);
    m_lastError = reason;
    return false;
}

// A database error "disk full" gives "the model database refused: disk full"; without an error
// text the part from the colon on is left out.
bool CUnigineProjectMgr::RefuseByDb() {
    ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr();
    const QString reason = dbMgr ? QString::fromStdWString(dbMgr->GetLastError()) : QString();
    return Refuse(QStringLiteral("the model database refused") + (reason.isEmpty() ? QString() : ": " + reason));
}

QString CUnigineProjectMgr::NotOpen(const QString& guid) {
    return QStringLiteral("project ") + guid + QStringLiteral(" is not open");
}

// Null for an unknown GUID. The caller gets its own shared pointer, so the model outlives a
// removal from the table while it is being used.
QSharedPointer<CServerProjectModel> CUnigineProjectMgr::Record(const QString& guid) {
    Lock lock(m_mutex);
    return m_records.value(guid);
}

// Loaded means that the component load was started, not that it has finished; the model's
// IsLoading tells that.
bool CUnigineProjectMgr::IsLoaded(const QString& guid) {
    Lock lock(m_mutex);
    return m_loaded.contains(guid);
}

void CUnigineProjectMgr::ForgetLoaded(const QString& guid) {
    Lock lock(m_mutex);
    // All entries go, because LoadProjects adds a GUID twice when its list names it twice.
    m_loaded.removeAll(guid);
}

// Takes the GUID off the main list even if it has no record; the result tells only whether a
// record was there. The loaded list is separate and is cleared by ForgetLoaded.
bool CUnigineProjectMgr::ForgetRecord(const QString& guid) {
    Lock lock(m_mutex);
    m_mainProjects.removeAll(guid);
    return m_records.remove(guid) > 0;
}

// CIM projects count as main in either mode, BIM projects only in BIM mode, and other types in
// neither.
bool CUnigineProjectMgr::IsMainType(const QString& type, bool bimMode) const {
    return type == kCimType || (bimMode && type == kBimType);
}

void CUnigineProjectMgr::AddMainProject(const QString& guid, const QString& type, bool bimMode) {
    Lock lock(m_mutex);
    if (IsMainType(type, bimMode) && !m_mainProjects.contains(guid)) m_mainProjects.append(guid);
}

// Needed after a change to the project's scene objects, so that the component manager follows the
// database. Without a component manager it does nothing.
void CUnigineProjectMgr::ReloadComponents(const QString& projGuid) {
    if (auto* compMgr = dynamic_cast<ICompMgr*>(GetFramework()->GetMgrObject(QString::fromLatin1(kCompMgrName))))
        compMgr->ReloadProjectComps(projGuid);
}

// Creates the project in the database first and then its record, since the model can only be made
// for a project that opens.
bool CUnigineProjectMgr::CreateProject(const SProjectCreateInfo& info, const QString& guid) {
    ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr();
    if (!dbMgr) return false;
    ZKSmartDB::IZKDBProj* project = dbMgr->CreateProj(GuidOf(guid), info.name, info.type, info.location, info.rootDir);
    if (!project) return RefuseByDb();
    project->SetTransf(info.transf);
    const QSharedPointer<CServerProjectModel> model = MakeModel(guid);
    if (!model) {
        // Takes the new project back out, so that the database does not keep one that has no
        // record here.
        dbMgr->RemoveProj(project->GetGuid());
        return Refuse(QStringLiteral("project ") + guid + QStringLiteral(" has no server project model"));
    }
    // BIM mode is passed as false, so only a created CIM project joins the main list, whatever
    // mode the manager is in.
    AddMainProject(guid, QString::fromStdWString(project->GetType()), false);
    Lock lock(m_mutex);
    m_records.insert(guid, model);
    return true;
}

// Drops the record without unloading components, which the model's Unload does before it calls
// this. The database project stays open unless removeLocal asks for its removal, and the outcome
// of that removal does not change the answer.
bool CUnigineProjectMgr::CloseProject(const QString& guid, bool removeLocal) {
    if (!ForgetRecord(guid)) return Refuse(NotOpen(guid));
    if (removeLocal && DbProjMgr()) DbProjMgr()->RemoveProj(GuidOf(guid));
    return true;
}

// Works in two passes, so that the projects are opened before the first load starts. Given A, an
// empty string and B, with A already loaded, only B is worked on. The first GUID without a record
// ends the second pass with false, while loads started before it keep running.
bool CUnigineProjectMgr::LoadProjects(const QStringList& guids) {
    QStringList work;
    for (const QString& guid : guids) {
        if (guid.isEmpty() || IsLoaded(guid)) continue;
        if (!Record(guid)) OpenProjects({guid}, QString(), GetBimMode());
        work.append(guid);
    }
    for (const QString& guid : work) {
        const QSharedPointer<CServerProjectModel> record = Record(guid);
        if (!record) return false;
        record->AsyncInitComponentInformation();
        Lock lock(m_mutex);
        m_loaded.append(guid);
    }
    return true;
}

// GUIDs that have no record or are not loaded are passed over, and the answer is true in any case.
bool CUnigineProjectMgr::CloseProjects(const QStringList& guids) {
    QStringList work;
    for (const QString& guid : guids) {
        const QSharedPointer<CServerProjectModel> record = Record(guid);
        if (!record || !IsLoaded(guid)) continue;
        // Waits for the project's load to end. A load also works on BIM projects bound to its
        // project, so the listed loads all end before the first database project is closed.
        record->Unload();
        work.append(guid);
    }
    for (const QString& guid : work) {
        // A project the database does not close keeps its record and its loaded mark.
        if (!DbProjMgr() || !DbProjMgr()->CloseProj(GuidOf(guid))) continue;
        ForgetLoaded(guid);
        ForgetRecord(guid);
    }
    return true;
}

// Empties a loaded project but keeps its record and leaves it open.
bool CUnigineProjectMgr::ClearProject(const QString& guid) {
    const QSharedPointer<CServerProjectModel> record = Record(guid);
    if (!record) return Refuse(NotOpen(guid));
    if (!IsLoaded(guid) || !DbProjMgr()) return Refuse(QStringLiteral("project ") + guid + " is not loaded");
    // The load must have ended and the components be gone before the database removes the objects
    // under them.
    record->Unload();
    if (!DbProjMgr()->ClearProjObj(GuidOf(guid))) return RefuseByDb();
    // Without this LoadProjects would skip the GUID, and the cleared project could not be loaded
    // again.
    ForgetLoaded(guid);
    return true;
}

bool CUnigineProjectMgr::ImportEngineScene(const QString& projGuid, const QString& path) {
    const QSharedPointer<CServerProjectModel> record = Record(projGuid);
    if (!record) return Refuse(NotOpen(projGuid));
    if (!record->GetProject()->ImportEngineScene(path.toStdWString(), kSceneImageSize, kSceneImageSize))
        return RefuseByDb();
    // Comes before the notification, so that observers asking for components find the reloaded
    // ones.
    ReloadComponents(projGuid);
    NotifyObservers([&projGuid](IProjectObserver* observer) { observer->OnEngineSceneImported(projGuid); });
    return true;
}

// The database's 3D-file import answers only whether it worked: the new scene
// object is the cluster that was not there before.
QString CUnigineProjectMgr::ImportFbxModel(const QString& projGuid, const QString& path, const QString& fbxType) {
    const QSharedPointer<CServerProjectModel> record = Record(projGuid);
    ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr();
    if (!record || !dbMgr) {
        Refuse(NotOpen(projGuid));
        return QString();
    }
    ZKSmartDB::IZKDBProj* project = record->GetProject();
    // Taken before the import as the base of the comparison: with {a, b} before and {a, b, c}
    // after, c is the result. If several clusters are new, the last in the set's order is taken.
    const std::set<ZKSmartDB::CZKDBMod*> before = Clusters(*dbMgr, project);
    if (!project->Import3DFile(path.toStdWString())) {
        RefuseByDb();
        return QString();
    }
    ZKSmartDB::CZKDBMod* imported = nullptr;
    for (ZKSmartDB::CZKDBMod* mod : Clusters(*dbMgr, project))
        if (!before.count(mod)) imported = mod;
    if (!imported) {
        Refuse(QStringLiteral("the import made no cluster"));
        return QString();
    }
    imported->RebuildDraw();
    // GetFbxModelGuids later finds the model by this value. It is set before the components reload
    // and the observers hear of the model.
    imported->SetValue(kFbxTypeParam, fbxType.toStdWString());
    ReloadComponents(projGuid);
    const QString guid = GuidText(imported->GetGuid());
    NotifyObservers([&guid](IProjectObserver* observer) { observer->OnFbxModelImported(guid); });
    return guid;
}

// Opens the project in the database itself, so it needs no record and makes none. The list is
// cleared first and stays empty when the project cannot be opened.
void CUnigineProjectMgr::GetFbxModelGuids(const QString& projGuid, const QString& fbxType, QStringList& out) {
    out.clear();
    ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr();
    ZKSmartDB::IZKDBProj* project = dbMgr ? dbMgr->OpenProj(GuidOf(projGuid), std::wstring()) : nullptr;
    if (!project) return;
    for (ZKSmartDB::CZKDBMod* mod : Clusters(*dbMgr, project))
        if (mod->GetValue(kFbxTypeParam) == fbxType.toStdWString()) out.append(GuidText(mod->GetGuid()));
}

// Follows the same steps as ImportEngineScene, with the option set meant for model projects.
bool CUnigineProjectMgr::ImportZkgModel(const QString& projGuid, const QString& path) {
    const QSharedPointer<CServerProjectModel> record = Record(projGuid);
    if (!record) return Refuse(NotOpen(projGuid));
    const ZKSmartDB::SZKDBImptZkgOpt options = ZkgImportOptions(ZkgImportTarget::ModelProject);
    if (!record->GetProject()->ImportZkgAsModel(path.toStdWString(), options)) return RefuseByDb();
    ReloadComponents(projGuid);
    NotifyObservers([&projGuid](IProjectObserver* observer) { observer->OnZkgModelImported(projGuid); });
    return true;
}

bool CUnigineProjectMgr::AddModel(const QString& projGuid, const QString& modelGuid, const QString& sourceRoot) {
    const QSharedPointer<CServerProjectModel> record = Record(projGuid);
    ZKSmartDB::IZKDBBimMgr* bimMgr = record ? record->GetProject()->GetBimMgr() : nullptr;
    if (!DbProjMgr() || !bimMgr) return Refuse(NotOpen(projGuid));
    ZKSmartDB::IZKDBProj* attached = bimMgr->AddBimProjByCopy(GuidOf(modelGuid), sourceRoot.toStdWString());
    if (!attached) return RefuseByDb();
    // The attached project has components of its own, which are loaded in the database before the
    // component manager reloads.
    DbProjMgr()->LoadProjComp(attached);
    ReloadComponents(projGuid);
    // Observers get the GUID of the project the database returned, not the one the caller passed
    // in.
    const QString attachedGuid = GuidText(attached->GetGuid());
    NotifyObservers([&](IProjectObserver* observer) { observer->OnModelAdded(projGuid, attachedGuid); });
    return true;
}

// Like AddModel, but the observers get both GUIDs as the caller passed them, the replaced one
// first.
bool CUnigineProjectMgr::ReplaceModel(const QString& projGuid, const QString& modelGuid,
                                      const QString& otherModelGuid, const QString& sourceRoot) {
    const QSharedPointer<CServerProjectModel> record = Record(projGuid);
    ZKSmartDB::IZKDBBimMgr* bimMgr = record ? record->GetProject()->GetBimMgr() : nullptr;
    if (!DbProjMgr() || !bimMgr) return Refuse(NotOpen(projGuid));
    ZKSmartDB::IZKDBProj* attached =
        bimMgr->ReplaceBimProjByCopy(GuidOf(modelGuid), GuidOf(otherModelGuid), sourceRoot.toStdWString());
    if (!attached) return RefuseByDb();
    DbProjMgr()->LoadProjComp(attached);
    ReloadComponents(projGuid);
    NotifyObservers(
        [&](IProjectObserver* observer) { observer->OnModelReplaced(projGuid, modelGuid, otherModelGuid); });
    return true;
}

// Brings in a model through the database's LoadBimProj, without copying from a source folder as
// AddModel does. Null on failure, with the reason in LastError.
ZKSmartDB::IZKDBProj* CUnigineProjectMgr::LoadModel(const QString& projGuid, const QString& modelGuid) {
    const QSharedPointer<CServerProjectModel> record = Record(projGuid);
    ZKSmartDB::IZKDBBimMgr* bimMgr = record ? record->GetProject()->GetBimMgr() : nullptr;
    if (!bimMgr) {
        Refuse(NotOpen(projGuid));
        return nullptr;
    }
    ZKSmartDB::IZKDBProj* attached = bimMgr->LoadBimProj(GuidOf(modelGuid));
    if (!attached) {
        RefuseByDb();
        return nullptr;
    }
    // Showing the model is optional: without an update manager the call still succeeds.
    if (ZKSmartDB::IZKDBUpdateMgr* updateMgr = DbProjMgr() ? DbProjMgr()->GetUpdateMgr() : nullptr)
        updateMgr->ShowProj(attached);
    ReloadComponents(projGuid);
    // Reported in the same way as a model added by copy, so observers cannot tell the two apart.
    NotifyObservers([&](IProjectObserver* observer) { observer->OnModelAdded(projGuid, modelGuid); });
    return attached;
}

// Does nothing, and tells neither observers nor LastError, when the project has no record or the
// model is not attached to it.
void CUnigineProjectMgr::RemoveModel(const QString& projGuid, const QString& modelGuid) {
    const QSharedPointer<CServerProjectModel> record = Record(projGuid);
    ZKSmartDB::IZKDBBimMgr* bimMgr = record ? record->GetBimMgrFor(modelGuid) : nullptr;
    if (!bimMgr) return;
    bimMgr->RemoveBimProj(GuidOf(modelGuid));
    ReloadComponents(projGuid);
    NotifyObservers([&](IProjectObserver* observer) { observer->OnModelRemoved(projGuid, modelGuid); });
}

// Needs no record, but opens the project and then its attached projects one by one, stopping at
// the first of type DWG.
bool CUnigineProjectMgr::HasDwgModel(const QString& projGuid) {
    ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr();
    ZKSmartDB::IZKDBProj* project = dbMgr ? dbMgr->OpenProj(GuidOf(projGuid), std::wstring()) : nullptr;
    ZKSmartDB::IZKDBBimMgr* bimMgr = project ? project->GetBimMgr() : nullptr;
    if (!bimMgr) return false;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    bimMgr->GetBimProjGuidAry(guids);
    for (const ZKSmartFormat::SZKFTGuid& guid : guids) {
        ZKSmartDB::IZKDBProj* attached = dbMgr->OpenProj(guid, std::wstring());
        if (attached && attached->GetType() == kDwgType) return true;
    }
    return false;
}

bool CUnigineProjectMgr::DownloadProject(const QStringList& guids, const QString& rootDir, bool login, bool bimMode) {
    {
        Lock lock(m_mutex);
        // Stored before the early return, so the mode changes even when main projects are already
        // there and nothing is opened.
        m_bimMode = bimMode;
        if (!m_mainProjects.isEmpty()) return true;
    }
    ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr();
    if (!dbMgr) return false;
    if (login) {
        const QCoreApplication* application = QCoreApplication::instance();
        // The result is not used here, since IsLoggedIn is asked below and also covers a session
        // that was logged in before.
        LoginByToken(application->property("token").toString(), application->property("cookies").toString());
        ZKSmartDB::CZKDBNetAccess* net = dbMgr->GetNetAccess();
        if (net && net->IsLoggedIn(false)) {
            // Shared with the request, which fills the map while it runs.
            auto names = std::make_shared<std::map<std::wstring, std::wstring>>();
            std::wstring error;
            try {
                error = net->GetProjInfoByType(std::wstring(), names).get();
            } catch (const pplx::task_canceled&) {
                // A cancelled request ends the whole call, and the GUIDs passed in are not opened
                // either.
                return false;
            }
            // An error in the listing is passed over: the GUIDs from the caller are still opened
            // below.
            if (error.empty()) {
                QStringList listed;
                for (const auto& entry : *names) {
                    const QString id = QString::fromStdWString(entry.first);
                    if (IsGuidText(id)) listed.append(id);
                }
                OpenProjects(listed, rootDir, bimMode);
            }
        }
    }
    OpenProjects(guids, rootDir, bimMode);
    Lock lock(m_mutex);
    // True if there is any record at all, including those made before this call.
    return !m_records.isEmpty();
}

// Opens what it can: a GUID that fails is skipped and the rest go on. Projects that already have a
// record keep it, so repeated calls do not replace a model that may be loading.
void CUnigineProjectMgr::OpenProjects(const QStringList& guids, const QString& rootDir, bool bimMode) {
    ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr();
    if (!dbMgr) return;
    for (const QString& guid : guids) {
        // Must come before MakeModel, because the model opens the project again with an empty root
        // folder; only this call passes rootDir on.
        ZKSmartDB::IZKDBProj* project = dbMgr->OpenProj(GuidOf(guid), rootDir.toStdWString());
        if (!project || Record(guid)) continue;
        const QSharedPointer<CServerProjectModel> model = MakeModel(guid);
        if (!model) continue;
        {
            Lock lock(m_mutex);
            m_records.insert(guid, model);
        }
        AddMainProject(guid, QString::fromStdWString(project->GetType()), bimMode);
    }
}

// Cookies are tried first, and when they already give a valid session the token is not sent. With
// both texts empty it fails without touching the session.
bool CUnigineProjectMgr::LoginByToken(const QString& token, const QString& cookies) {
    ZKSmartDB::CZKDBNetAccess* net = DbProjMgr() ? DbProjMgr()->GetNetAccess() : nullptr;
    if (!net || (token.isEmpty() && cookies.isEmpty())) return false;
    if (!cookies.isEmpty()) net->SetCookie(cookies.toStdWString());
    if (net->IsLoggedIn(false)) return true;
    net->LoginByToken(token.toStdWString());
    return net->IsLoggedIn(false);
}

// Appends to the caller's list, while GetProjectGuids, GetMainProjects and GetLoadedGuids replace
// theirs.
bool CUnigineProjectMgr::GetAllProjects(QList<QSharedPointer<IServerProjectModel>>& out) {
    Lock lock(m_mutex);
    for (const QSharedPointer<CServerProjectModel>& record : m_records) out.append(record);
    return true;
}

bool CUnigineProjectMgr::GetProjectGuids(QStringList& out) {
    Lock lock(m_mutex);
    out = m_records.keys();
    return true;
}

void CUnigineProjectMgr::GetMainProjects(QStringList& out) {
    Lock lock(m_mutex);
    out = m_mainProjects;
}

// Gives null for a project without a record, or, with open set, for one that could not be opened.
// Models call this from their loading threads, so it must not depend on the UI thread.
void CUnigineProjectMgr::GetProjectRecord(QSharedPointer<IServerProjectModel>& out, const QString& guid, bool open) {
    if (open) OpenProjects({guid}, QString(), GetBimMode());
    out = Record(guid);
}

bool CUnigineProjectMgr::GetLoadedGuids(QVector<QString>& out) {
    Lock lock(m_mutex);
    out = m_loaded;
    return true;
}

// Passed straight to the current database manager and not stored here.
void CUnigineProjectMgr::SetProjMgrSwitch(bool on) {
    if (ZKSmartDB::IZKDBProjMgr* dbMgr = DbProjMgr()) dbMgr->SetUpdateOnOpen(on);
}

// Project observers are registered with one common priority, so they have no say in it.
void CUnigineProjectMgr::AddProjectObserver(IProjectObserver* observer) {
    AddObserver(observer, kObserverPriority);
}

void CUnigineProjectMgr::RemoveProjectObserver(IProjectObserver* observer) {
    RemoveObserver(observer);
}

// The mode given to the last DownloadProject call; projects opened on demand by LoadProjects and
// GetProjectRecord follow it.
bool CUnigineProjectMgr::GetBimMode() {
    Lock lock(m_mutex);
    return m_bimMode;
}

// Called by a model when its load completes, which includes a load cut short by Unload.
void CUnigineProjectMgr::NotifyProjectLoaded(const QString& projGuid) {
    NotifyObservers([&projGuid](IProjectObserver* observer) { observer->OnProjectLoaded(projGuid); });
}

}  // namespace UNIGINE
}  // namespace QORA
