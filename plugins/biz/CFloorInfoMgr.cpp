/*
 * Answers floor queries and keeps two stores in step with project events: the floor info object,
 * which names and groups floors, and the category cache, which knows the components on them. Name
 * queries go to the floor info and fall back to a default answer while there is none; component
 * queries go to the cache. Apart from deactivation, the project handlers skip what Ignored filters
 * out, change the floor info, then the cache, and leave it to the cache's completion callback to
 * tell the observers.
 */
#include "plugins/biz/CFloorInfoMgr.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/engine/api/ICompMgr.h"

namespace BIZHUB {
namespace FLOORINFO {

using QORA::UNIGINE::IComp;

namespace {

QORA::UNIGINE::IUnigineProjectMgr* ProjectMgr() {
    return FindMgr<QORA::UNIGINE::IUnigineProjectMgr>(QORA::UNIGINE::kProjectMgrName);
}

IProjectProxyMgr* Proxy() {
    return FindMgr<IProjectProxyMgr>(kProjectProxyMgrName);
}

// Matches by substring, so a longer type name such as "框架梁" counts too. IsolateCompFloor uses the
// result to choose what to hide on the component's own floor.
bool IsStructural(const QString& mainType) {
    return mainType.contains(QStringLiteral("梁")) || mainType.contains(QStringLiteral("板")) ||
           mainType.contains(QStringLiteral("结构框架"));
}

}  // namespace

CFloorInfoMgr::CFloorInfoMgr() : m_cache(QCoreApplication::applicationDirPath() + "/floorConfigPath/") {}

QString CFloorInfoMgr::GetName() const {
    return QString::fromLatin1(kFloorInfoMgrName);
}

bool CFloorInfoMgr::PostInit() {
    m_floorInfo.reset();
    // Each lookup may give null; that source is then left unsubscribed and initialization still
    // succeeds.
    if (IProjectProxyMgr* proxy = Proxy()) proxy->AddObserver(this, 5);
    if (QORA::UNIGINE::IUnigineProjectMgr* projectMgr = ProjectMgr()) projectMgr->AddProjectObserver(this);
    if (QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr()) compMgr->AddCompObserver(this, 5);
    return true;
}

bool CFloorInfoMgr::UnInit() {
    // Takes back the three registrations of PostInit, looking the managers up again because no
    // pointer to them is kept.
    if (IProjectProxyMgr* proxy = Proxy()) proxy->RemoveObserver(this);
    if (QORA::UNIGINE::IUnigineProjectMgr* projectMgr = ProjectMgr()) projectMgr->RemoveProjectObserver(this);
    if (QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr()) compMgr->RemoveCompObserver(this);
    m_floorInfo.reset();
    return true;
}

QList<TCustomFloorName> CFloorInfoMgr::GetAllFloorInfo() {
    return m_floorInfo ? m_floorInfo->GetAllFloorInfo() : QList<TCustomFloorName>();
}

QMap<QString, QStringList> CFloorInfoMgr::GetAllFloorOrderInfo() {
    return m_floorInfo ? m_floorInfo->GetAllFloorOrderInfo() : QMap<QString, QStringList>();
}

QList<QString> CFloorInfoMgr::GetFloorNamesByVxmGuid(const QString& modelGuid) {
    return m_floorInfo ? m_floorInfo->GetFloorNamesByVxmGuid(modelGuid) : QList<QString>();
}

TCustomFloorName CFloorInfoMgr::GetFloorInfoByRealFloor(const TRealFloorName& realFloor) {
    if (m_floorInfo) return m_floorInfo->GetFloorInfoByRealFloor(realFloor);
    // Without floor info a real floor stands for itself: floor F3 of model A gives the name F3,
    // mapped to A with F3 alone. GetCompFloorName therefore still has a name to return.
    return TCustomFloorName{realFloor.floorName, {{realFloor.vxmGuid, {realFloor.floorName}}}};
}

TCustomFloorName CFloorInfoMgr::GetFloorInfoByAliasFloor(const QString& alias) {
    return m_floorInfo ? m_floorInfo->GetFloorInfoByAliasFloor(alias) : TCustomFloorName();
}

void CFloorInfoMgr::SetMatchedFloorInfo(const QList<TCustomFloorName>& floors) {
    if (m_floorInfo) m_floorInfo->SetMatchedFloorInfo(floors);
}

const QList<TCustomFloorName>& CFloorInfoMgr::GetMatchedFloorInfo() {
    // The function returns a reference, so the empty answer needs storage that outlives the call.
    static const QList<TCustomFloorName> none;
    return m_floorInfo ? m_floorInfo->GetMatchedFloorInfo() : none;
}

QList<TCustomFloorName> CFloorInfoMgr::GetDefaultFloorInfo() {
    return m_floorInfo ? m_floorInfo->GetDefaultFloorInfo() : QList<TCustomFloorName>();
}

void CFloorInfoMgr::GetFloorTreeItems(QList<QStandardItem*>& out) {
    m_cache.GetFloorTreeItems(out);
}

void CFloorInfoMgr::GetCategoryComps(const TFloorCategoryPath& path, QStringList& out) {
    m_cache.GetCategoryComps(path, out);
}

QStringList CFloorInfoMgr::GetFloorComps(const QString& floorName) {
    QStringList comps;
    m_cache.GetFloorsComps({floorName}, comps);
    return comps;
}

TCompFloorInfo CFloorInfoMgr::GetCompFloorInfo(const QString& compGuid) {
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    IComp* comp = compMgr ? compMgr->GetComp(compGuid) : nullptr;
    return comp ? m_cache.MakeCompFloorInfo(comp) : TCompFloorInfo();
}

QString CFloorInfoMgr::GetCompFloorName(const QString& compGuid) {
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    IComp* comp = compMgr ? compMgr->GetComp(compGuid) : nullptr;
    // The component's project GUID and floor name form the real floor, which is translated into
    // the custom floor containing it.
    return comp ? GetFloorInfoByRealFloor({comp->GetProjectGuid(), comp->GetFloor()}).floorName : QString();
}

// Hides the floors listed after the component's floor together with the structural members of that
// floor, and shows the rest. It relies on GetAllFloorInfo listing the floors from bottom to top.
void CFloorInfoMgr::IsolateCompFloor(const QString& compGuid) {
    QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr();
    IComp* comp = compMgr ? compMgr->GetComp(compGuid) : nullptr;
    if (!comp || !m_floorInfo) return;
    const QString projGuid = comp->GetProjectGuid(), floor = comp->GetFloor();
    const QList<TCustomFloorName> floors = m_floorInfo->GetAllFloorInfo();
    QStringList above;
    // Points into floors, so that list has to stay alive and unchanged for the rest of the method.
    const TCustomFloorName* own = nullptr;
    // Walks back from the last floor and stops at the one whose mapping lists the component's
    // floor under its project. With F1 to F4 and a component on F2, F4 and F3 land in above, F2
    // becomes own and F1 is not visited.
    for (auto entry = floors.crbegin(); entry != floors.crend() && !own; ++entry) {
        if (entry->mapping.value(projGuid).contains(floor)) own = &*entry;
        else above.append(entry->floorName);
    }
    // Without a match, above holds the names of the whole list, and going on would hide the
    // components of every floor.
    if (!own) return;
    QStringList hiddenList;
    m_cache.GetFloorsComps(above, hiddenList);
    QSet<QString> hidden(hiddenList.begin(), hiddenList.end());
    QStringList ownComps;
    m_cache.GetFloorsComps({own->floorName}, ownComps);
    // The cache gives GUIDs only, so the main type has to come from the component itself; GUIDs
    // without a component are skipped.
    for (const QString& guid : ownComps)
        if (IComp* member = compMgr->GetComp(guid); member && IsStructural(member->GetMainType())) hidden.insert(guid);
    IProjectProxyMgr* proxy = Proxy();
    if (!proxy) return;
    for (const QString& bim : proxy->GetCurBoundProjects()) {
        QList<IComp*> children;
        compMgr->GetChildComps(bim, children);
        // Sets visible as well as hidden, so children hidden by an earlier call for another floor
        // come back unless they belong to the new hidden set.
        for (IComp* child : children) child->SetVisible(!hidden.contains(child->GetGuid()), true);
    }
}

void CFloorInfoMgr::AddObserver(IFloorInfoObserver* observer, int priority) {
    // The qualified name selects the base implementation; a plain AddObserver would call this
    // override again without end.
    NWUTILITY::ISubject<IFloorInfoObserver>::AddObserver(observer, priority);
}

void CFloorInfoMgr::RemoveObserver(IFloorInfoObserver* observer) {
    NWUTILITY::ISubject<IFloorInfoObserver>::RemoveObserver(observer);
}

// True only when both managers are found, the BIM mode is off and the project is the main one. If
// either manager is missing, the event is handled.
bool CFloorInfoMgr::Ignored(const QString& projGuid) {
    QORA::UNIGINE::IUnigineProjectMgr* projectMgr = ProjectMgr();
    IProjectProxyMgr* proxy = Proxy();
    return projectMgr && !projectMgr->GetBimMode() && proxy && proxy->IsMainProject(projGuid);
}

// The GUID is captured by value because a cache job may finish after the handler has returned.
// Capturing this relies on the cache dropping the completions of running jobs when it is destroyed
// with the manager.
CFloorCategoryCache::Done CFloorInfoMgr::NotifyLoaded(const QString& projGuid) {
    return [this, projGuid] { NotifyObservers([&](IFloorInfoObserver* o) { o->OnFloorInfoLoaded(projGuid); }); };
}

CFloorCategoryCache::Done CFloorInfoMgr::NotifyUpdated(const QString& projGuid) {
    return [this, projGuid] { NotifyObservers([&](IFloorInfoObserver* o) { o->OnFloorInfoUpdated(projGuid); }); };
}

QStringList CFloorInfoMgr::BoundProjects(const QString& projGuid) {
    IProjectProxyMgr* proxy = Proxy();
    return proxy ? proxy->GetBoundProjects(projGuid) : QStringList();
}

void CFloorInfoMgr::OnProjectReady(const QString& guid) {
    if (Ignored(guid)) return;
    m_floorInfo = std::make_shared<BIZSHARED::FLOORINFO::CFloorInfo>(
        guid, QDir(QCoreApplication::applicationDirPath() + "/data").absolutePath());
    // Filled before the rebuild starts, so the floor names are in place by the time the completion
    // reports them as loaded.
    m_floorInfo->InitFloorInfo(BoundProjects(guid));
    // An error is only logged; the category cache is still rebuilt and the observers are still
    // told.
    if (!m_floorInfo->GetLastError().isEmpty()) qWarning().noquote() << m_floorInfo->GetLastError();
    m_cache.RebuildAll(NotifyLoaded(guid));
}

void CFloorInfoMgr::OnProjectDeactivated(const QString& /*guid*/) {
    // From here on the name queries give their fallback answers until the next project is ready.
    m_floorInfo.reset();
    m_cache.Clear();
}

void CFloorInfoMgr::OnBimProjBound(const QString& projGuid, const QStringList& bimProjGuids) {
    if (Ignored(projGuid) || bimProjGuids.isEmpty()) return;
    if (m_floorInfo) m_floorInfo->AddLinkedProj(bimProjGuids.first());
    m_cache.AddBimProject(bimProjGuids.first(), NotifyUpdated(projGuid));
}

void CFloorInfoMgr::OnBimProjsUnbound(const QString& projGuid, const QStringList& bimProjGuids) {
    if (Ignored(projGuid) || bimProjGuids.isEmpty()) return;
    // Has to come first: RemoveBimProject calls the completion before it returns, and observers
    // may query the floor info from within it.
    if (m_floorInfo) m_floorInfo->RemoveLinkedProj(bimProjGuids.first());
    m_cache.RemoveBimProject(bimProjGuids.first(), NotifyUpdated(projGuid));
}

void CFloorInfoMgr::OnModelAdded(const QString& projGuid, const QString& modelGuid) {
    if (Ignored(projGuid)) return;
    QORA::UNIGINE::IUnigineProjectMgr* projectMgr = ProjectMgr();
    QSharedPointer<QORA::UNIGINE::IServerProjectModel> record;
    if (projectMgr) projectMgr->GetProjectRecord(record, projGuid, false);
    ZKSmartDB::IZKDBProj* model = record ? record->LoadBimProject(modelGuid) : nullptr;
    // A model that cannot be loaded or has no level info map changes neither store, and no
    // observer is told.
    if (!model || !model->HasLevelInfoMap()) return;
    if (m_floorInfo) m_floorInfo->AddVxmProj(modelGuid);
    m_cache.AddModels({modelGuid}, NotifyUpdated(projGuid));
}

void CFloorInfoMgr::OnModelReplaced(const QString& projGuid, const QString& modelGuid, const QString& otherModelGuid) {
    if (Ignored(projGuid)) return;
    // modelGuid is the model going away and otherModelGuid the one taking its place, the order
    // ReplaceModel expects too.
    if (m_floorInfo) m_floorInfo->UpdateVxmProj(modelGuid, otherModelGuid);
    m_cache.ReplaceModel(modelGuid, otherModelGuid, NotifyUpdated(projGuid));
}

void CFloorInfoMgr::OnModelRemoved(const QString& projGuid, const QString& modelGuid) {
    if (Ignored(projGuid)) return;
    if (m_floorInfo) m_floorInfo->RemoveVxmProj(modelGuid);
    m_cache.RemoveModel(modelGuid, NotifyUpdated(projGuid));
}

void CFloorInfoMgr::OnEngineSceneImported(const QString& projGuid) {
    if (Ignored(projGuid)) return;
    // Refills the existing object from the current bindings, where OnProjectReady builds a new
    // one, and observers get an update instead of a load.
    if (m_floorInfo) m_floorInfo->InitFloorInfo(BoundProjects(projGuid));
    if (m_floorInfo && !m_floorInfo->GetLastError().isEmpty()) qWarning().noquote() << m_floorInfo->GetLastError();
    m_cache.RebuildAll(NotifyUpdated(projGuid));
}

}  // namespace FLOORINFO
}  // namespace BIZHUB
