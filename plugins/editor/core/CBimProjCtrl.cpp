/*
 * Keeps track of the BIM projects already bound, so that a second binding can be refused. The main
 * project has one flat list and the sub-projects have one list per GUID; refresh rebuilds both
 * from the component manager, and the bound and unbound callbacks adjust them afterwards. Which
 * list a callback changes depends on m_isMainProject, so that flag has to match the open project.
 */
#include "plugins/editor/core/CBimProjCtrl.h"

#include <memory>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/IProjectProxyMgr.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/EditorKeys.h"
#include "plugins/editor/core/web/CSDKMgr.h"
#include "plugins/engine/api/IComp.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IServerProjectModel.h"

namespace Terrix {

namespace {

using QORA::UNIGINE::ICompMgr;

ICompMgr* CompMgr() {
    return BIZHUB::FindMgr<ICompMgr>(QORA::UNIGINE::kCompMgrName);
}

BIZHUB::IProjectProxyMgr* Proxy() {
    return BIZHUB::FindMgr<BIZHUB::IProjectProxyMgr>(BIZHUB::kProjectProxyMgrName);
}

bool SceneMode() {
    const CEditorContextMgr* context = FindEditorContext();
    return context && context->curProjMode() == CEditorContextMgr::EProjMode::SCENEMODE;
}

// Asked when needed: the tree arrives after the controllers start.
bool HasOrgTree() {
    const CSDKMgr* sdk = BIZHUB::FindMgr<CSDKMgr>(kSdkMgrName);
    return sdk && sdk->hasOrgTree();
}

}  // namespace

void CBimProjCtrl::OnProjectReady() {
    if (ICompMgr* comps = CompMgr()) comps->AddCompObserver(this, 5);
    const CEditorContextMgr* context = FindEditorContext();
    m_isMainProject = context ? context->isMainProject() : true;
    // SceneMode is false without an editor context, so the fallback to main project above does not
    // lead to a refresh.
    if (SceneMode() && m_isMainProject) refresh();
}

void CBimProjCtrl::OnProjectClosed() {
    if (ICompMgr* comps = CompMgr()) comps->RemoveCompObserver(this);
}

void CBimProjCtrl::refresh() {
    ICompMgr* comps = CompMgr();
    BIZHUB::IProjectProxyMgr* proxy = Proxy();
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> main = proxy ? proxy->GetMainProject() : BIZHUB::ProjectModel();
    // Tested before the lists are cleared, so a missing manager or project leaves the old bindings
    // in place.
    if (!comps || !main) return;
    m_mainBindings.clear();
    m_subBindings.clear();
    const QString mainGuid = main->GetGuid();
    QMap<QString, QString> bindings;
    comps->GetBimBindings(mainGuid, bindings);
    m_mainBindings = bindings.values();
    QList<std::shared_ptr<QORA::UNIGINE::IComp>> bound;
    comps->GetCompsWithBimProjIds(mainGuid, bound);
    for (const std::shared_ptr<QORA::UNIGINE::IComp>& comp : bound) {
        QStringList ids;
        comp->GetBimProjectIds(ids);
        // Components of the same sub-project share a list: one bound to A and another to B give A,
        // B. Components without ids add no empty list.
        if (!ids.isEmpty()) m_subBindings[comp->GetSubProjGuid()].append(ids);
    }
}

void CBimProjCtrl::OnBimProjBound(const QString& projGuid, const QStringList& bimProjGuids) {
    (m_isMainProject ? m_mainBindings : m_subBindings[projGuid]).append(bimProjGuids);
}

void CBimProjCtrl::OnBimProjsUnbound(const QString& projGuid, const QStringList& bimProjGuids) {
    QStringList& bindings = m_isMainProject ? m_mainBindings : m_subBindings[projGuid];
    // OnBimProjBound appends without looking for duplicates, so every copy of the id is removed
    // here.
    for (const QString& id : bimProjGuids) bindings.removeAll(id);
}

bool CBimProjCtrl::checkInMainScene(const QString& bimProj) const {
    if (m_mainBindings.contains(bimProj)) return false;
    // The main scene refuses a project that is bound in any sub-project, whichever one is current.
    for (const QStringList& bindings : m_subBindings)
        if (bindings.contains(bimProj)) return false;
    return true;
}

bool CBimProjCtrl::checkInSubProject(const QString& bimProj) {
    if (m_mainBindings.contains(bimProj)) return false;
    BIZHUB::IProjectProxyMgr* proxy = Proxy();
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> current = proxy ? proxy->GetCurProject() : BIZHUB::ProjectModel();
    // Only the current sub-project's list counts, so a binding in another one does not block. The
    // lookup inserts an empty list for a new GUID, which is why this method is not const.
    const QStringList& bindings = m_subBindings[current ? current->GetGuid() : QString()];
    if (bindings.isEmpty()) return true;
    // In scene mode without the organisation tree, one existing binding rules out further ones: a
    // sub-project bound to A refuses B as well.
    if (SceneMode() && !HasOrgTree()) return false;
    return !bindings.contains(bimProj);
}

}  // namespace Terrix
