// Deletion, recovery and batch edits of the component manager.
#include <vector>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/base/ModTypeKeys.h"
#include "core/db/model/CZKDBMod.h"
#include "plugins/engine/comp/CNWComp.h"
#include "plugins/engine/comp/CNWCompMgr.h"
#include "plugins/engine/comp/CompGuids.h"
#include "plugins/engine/comp/CompProjects.h"

#include <unordered_set>

namespace QORA {
namespace UNIGINE {

namespace {

// Removes components with their subtrees, brings them back, and applies one change to many
// components at a time. Deletion, withdrawal and pending deletion share DeleteCascade, which
// starts from the registry wrappers; recovery uses RecoverCascade, which works from the database
// records because deletion took the wrappers out of the registry. The type, name and parameter
// setters collect the GUIDs they really changed and report them in one notice. The public
// operations take the registry lock; the cascades rely on their caller holding it.
const std::wstring kCluster = ZKSmartDB::ModType::kCluster;

// The cast is unchecked: it holds because Register and the creators put CNWComp wrappers in the
// registry.
ZKSmartDB::IZKDBComp* DbCompOf(IComp* comp)
{
    return static_cast<CNWComp*>(comp)->GetDbComp();
}

}  // namespace

// The set open holds the GUIDs on the path from the root down to here, not every GUID seen. If A
// lists B and B lists A, deleting A enters B, meets A in open and turns back; B is removed first,
// then A. A GUID listed under two parents is handled once, as its registry entry is gone the
// second time.
void CNWCompMgr::DeleteCascade(const QString& guid, QStringList& deleted, QSet<QString>& open)
{
    // The shared pointer keeps the wrapper alive while its children go first.
    const std::shared_ptr<IComp> comp = m_registry.SharedComp(guid);
    if (!comp || open.contains(guid)) return;
    const QString projGuid = comp->GetProjectGuid();
    ZKSmartDB::IZKDBProjMgr* dbMgr = CompProjects::DbProjMgr();
    if (!dbMgr) return;
    ZKSmartDB::IZKDBComp* dbComp = DbCompOf(comp.get());
    const QString children = comp->GetParam(kChildrenParam);
    if (!children.isEmpty()) {
        open.insert(guid);
        for (const QString& part : SplitChildren(children))
            if (!part.isEmpty()) DeleteCascade(part, deleted, open);
        open.remove(guid);
    }

    const std::set<ZKSmartFormat::SZKFTGuid> assGuids = dbComp->GetAssGuidSet();
    for (const ZKSmartFormat::SZKFTGuid& assGuid : assGuids) {
        ZKSmartDB::CZKDBMod* mod = dbMgr->GetMod(assGuid);
        if (!mod) continue;
        // A cluster can serve several components, so it only loses this one; a scene object of
        // another kind is removed together with the component.
        if (mod->GetType() == kCluster)
            mod->RemoveComp(dbComp->GetGuid());
        else
            dbMgr->RemoveMod(assGuid);
    }
    dbMgr->RemoveComp(dbComp->GetGuid());
    deleted.append(guid);
    // A deleted component of a BIM project leaves the BIM registry too, so that
    // no lookup finds it any more.
    m_registry.Remove(projGuid, guid);
}

void CNWCompMgr::DeleteComps(const QStringList& guids, bool notify)
{
    Lock lock(m_registryMutex);
    QString projGuid;
    QStringList unbound;
    QStringList deleted;
    for (const QString& guid : guids) {
        IComp* comp = m_registry.SharedComp(guid).get();
        // Project and BIM binding are read before the cascade, which takes the component out of
        // the registry. The first GUID found supplies the project for both notices.
        if (projGuid.isEmpty() && comp) projGuid = comp->GetProjectGuid();
        if (comp && comp->IsBimMode()) unbound.append(comp->GetParam(kBindBimProjParam));
        QSet<QString> open;
        DeleteCascade(guid, deleted, open);
    }
    // Observers get the GUIDs as requested; children that the cascade reached by itself are not
    // added to the list.
    if (notify && !guids.isEmpty()) NotifyObservers([&](ICompObserver* o) { o->OnCompsRemoved(projGuid, guids); });
    if (!unbound.isEmpty()) NotifyObservers([&](ICompObserver* o) { o->OnBimProjsUnbound(projGuid, unbound); });
}

// A withdrawn BIM-mode component unbinds its BIM project as a deleted one
// does, and a recovered one binds it again: one notice per BIM project.
void CNWCompMgr::WithdrawComps(const QStringList& guids, bool notify)
{
    Lock lock(m_registryMutex);
    QString projGuid;
    QStringList deleted;
    QStringList unbound;
    for (const QString& guid : guids) {
        IComp* comp = m_registry.SharedComp(guid).get();
        if (projGuid.isEmpty() && comp) projGuid = comp->GetProjectGuid();
        if (comp && comp->IsBimMode()) unbound.append(comp->GetParam(kBindBimProjParam));
        QSet<QString> open;
        DeleteCascade(guid, deleted, open);
    }
    if (notify && !guids.isEmpty()) NotifyObservers([&](ICompObserver* o) { o->OnCompsWithdrawn(projGuid, guids); });
    for (const QString& bim : qAsConst(unbound))
        NotifyObservers([&](ICompObserver* o) { o->OnBimProjsUnbound(projGuid, {bim}); });
}

// Tells no observers, matching CreatePendingFbxComp, which announces nothing. The GUID leaves the
// pending list even if its component was no longer registered.
void CNWCompMgr::DeletePendingComps(const QStringList& guids)
{
    Lock lock(m_registryMutex);
    QStringList deleted;
    for (const QString& guid : guids) {
        QSet<QString> open;
        DeleteCascade(guid, deleted, open);
        m_pendingCompGuids.removeAll(guid);
    }
}

// A component not marked as removed ends the descent, so its subtree is left alone. The database
// record is recovered before the children, but the GUID joins recovered and the registry only
// after them: for A with child B the list reads B, A.
void CNWCompMgr::RecoverCascade(ZKSmartDB::IZKDBProjMgr* dbMgr, const QString& guid, QStringList& recovered,
                                QSet<QString>& open)
{
    const ZKSmartFormat::SZKFTGuid record = GuidOf(guid);
    if (open.contains(guid) || !dbMgr->IsCompRemoved(record)) return;
    dbMgr->RecoverComp(record);
    ZKSmartDB::IZKDBComp* dbComp = dbMgr->GetComp(record);
    if (!dbComp) return;
    const QString children = QString::fromStdWString(dbComp->GetParam(kChildrenParam.toStdWString()));
    if (!children.isEmpty()) {
        open.insert(guid);
        for (const QString& part : SplitChildren(children))
            if (!part.isEmpty()) RecoverCascade(dbMgr, part, recovered, open);
        open.remove(guid);
    }
    const std::set<ZKSmartFormat::SZKFTGuid> assGuids = dbComp->GetAssGuidSet();
    for (const ZKSmartFormat::SZKFTGuid& assGuid : assGuids) {
        // Removed scene objects come back first, so that GetMod can find them. A cluster was only
        // detached by DeleteCascade, so it takes the component again through AddComp.
        if (dbMgr->IsModRemoved(assGuid)) dbMgr->RecoverMod(assGuid);
        ZKSmartDB::CZKDBMod* mod = dbMgr->GetMod(assGuid);
        if (!mod) continue;
        if (mod->GetType() == kCluster) mod->AddComp(dbComp);
        dbComp->RebuildAss();
    }
    ZKSmartDB::IZKDBProj* project = dbComp->GetProj();
    recovered.append(guid);
    Register(project ? GuidText(project->GetGuid()) : QString(), dbComp);
}

void CNWCompMgr::RecoverComps(const QStringList& guids, bool notify)
{
    Lock lock(m_registryMutex);
    ZKSmartDB::IZKDBProjMgr* dbMgr = CompProjects::DbProjMgr();
    QString projGuid;
    QStringList recovered;
    for (const QString& guid : guids) {
        if (dbMgr) {
            QSet<QString> open;
            RecoverCascade(dbMgr, guid, recovered, open);
        }
        // Looked up after the cascade, because a recovered component is in the registry only from
        // then on.
        IComp* comp = m_registry.SharedComp(guid).get();
        if (projGuid.isEmpty() && comp) projGuid = comp->GetProjectGuid();
    }
    QStringList bound;
    // Goes through recovered rather than guids, so that BIM-mode components brought back deeper in
    // a tree are announced as bound too.
    for (const QString& guid : qAsConst(recovered))
        if (IComp* comp = m_registry.SharedComp(guid).get(); comp && comp->IsBimMode())
            bound.append(comp->GetParam(kBindBimProjParam));
    if (notify && !guids.isEmpty()) NotifyObservers([&](ICompObserver* o) { o->OnCompsRecovered(projGuid, guids); });
    for (const QString& bim : qAsConst(bound))
        NotifyObservers([&](ICompObserver* o) { o->OnBimProjBound(projGuid, {bim}); });
}

void CNWCompMgr::SetCompsType(const QString& type, const QStringList& guids, bool notify)
{
    Lock lock(m_registryMutex);
    QStringList changed;
    for (const QString& guid : guids) {
        IComp* comp = m_registry.SharedComp(guid).get();
        // Components that already have the type are skipped, so changed lists only real changes,
        // and a batch without any sends no notice.
        if (!comp || comp->GetType() == type) continue;
        // The false keeps the component from sending a notice of its own; the batch sends one for
        // all of them below.
        comp->SetType(type, false);
        changed.append(guid);
    }
    if (notify && !changed.isEmpty()) NotifyObservers([&](ICompObserver* o) { o->OnTypeChanged(type, changed); });
}

void CNWCompMgr::SetCompsName(const QString& name, const QStringList& guids, bool notify)
{
    Lock lock(m_registryMutex);
    QStringList changed;
    for (const QString& guid : guids) {
        IComp* comp = m_registry.SharedComp(guid).get();
        if (!comp || comp->GetName() == name) continue;
        comp->SetName(name, false);
        changed.append(guid);
    }
    if (notify && !changed.isEmpty()) NotifyObservers([&](ICompObserver* o) { o->OnNameChanged(name, changed); });
}

void CNWCompMgr::SetCompsParam(const QString& key, const QString& value, const QStringList& guids, bool notify)
{
    Lock lock(m_registryMutex);
    QStringList changed;
    for (const QString& guid : guids) {
        IComp* comp = m_registry.SharedComp(guid).get();
        // With value 5 and two components holding 5 and 7, only the second is written and listed.
        if (!comp || comp->GetParam(key) == value) continue;
        comp->SetParam(key, value, false);
        changed.append(guid);
    }
    if (notify && !changed.isEmpty())
        NotifyObservers([&](ICompObserver* o) { o->OnParamChanged(key, value, changed); });
}

void CNWCompMgr::SetCompsColor(const QColor& color, const QStringList& guids)
{
    Lock lock(m_registryMutex);
    for (const QString& guid : guids)
        if (IComp* comp = m_registry.SharedComp(guid).get())
            if (comp->GetColor() != color) comp->SetColor(color);
}

void CNWCompMgr::ClearCompsColor(const QStringList& guids)
{
    Lock lock(m_registryMutex);
    for (const QString& guid : guids)
        if (IComp* comp = m_registry.SharedComp(guid).get()) comp->ClearColor();
}

// Multiplies delta onto the right of each component's present transform, so calling it twice moves
// the components twice.
void CNWCompMgr::TransformComps(const QStringList& guids, const CZKIMTransf& delta, bool notifyBefore,
                                bool notifyAfter)
{
    Lock lock(m_registryMutex);
    // Sent before any transform changes, so observers can still read the old ones; the true tells
    // this call from the one afterwards.
    if (notifyBefore) NotifyObservers([&](ICompObserver* o) { o->OnTransfChanged(guids, true); });
    // Matching against a set means that a GUID repeated in guids gets delta once instead of twice.
    const QSet<QString> wanted(guids.begin(), guids.end());
    for (const auto& comps : m_registry.ProjComps())
        for (const std::shared_ptr<IComp>& comp : comps)
            if (wanted.contains(comp->GetGuid())) comp->SetTransf(comp->GetTransf() * delta, false);
    if (notifyAfter) NotifyObservers([&](ICompObserver* o) { o->OnTransfChanged(guids, false); });
}

// Sets absolute transforms, where TransformComps multiplies a delta onto the present ones.
void CNWCompMgr::SetCompsTransf(const QMap<QString, CZKIMTransf>& transfs, bool notifyBefore, bool notifyAfter)
{
    Lock lock(m_registryMutex);
    const QStringList keys = transfs.keys();
    if (notifyBefore) NotifyObservers([&](ICompObserver* o) { o->OnTransfChanged(keys, true); });
    for (auto it = transfs.begin(); it != transfs.end(); ++it) {
        IComp* comp = m_registry.SharedComp(it.key()).get();
        if (!comp) return;
        comp->SetTransf(it.value(), false);
    }
    if (notifyAfter) NotifyObservers([&](ICompObserver* o) { o->OnTransfChanged(keys, false); });
}

void CNWCompMgr::ApplyCompsTransf(const QMap<QString, CZKIMTransf>& transfs, bool notify)
{
    Lock lock(m_registryMutex);
    // Takes the lock again on the same thread, which the recursive mutex allows. The notice before
    // the change is switched off; the one after it precedes OnCompsTransfApplied.
    SetCompsTransf(transfs, false, notify);
    const QStringList keys = transfs.keys();
    if (notify) NotifyObservers([&](ICompObserver* o) { o->OnCompsTransfApplied(keys); });
}

void CNWCompMgr::ClearCompsSelection()
{
    Lock lock(m_registryMutex);
    m_selection.Clear(m_registry);
}

// Reached from SetCompsSelected when SetSelected reports back, so the same thread may already hold
// the lock.
void CNWCompMgr::NoteCompSelected(IComp* comp, const QString& key, bool selected)
{
    Lock lock(m_registryMutex);
    m_selection.Note(key, comp, selected);
}

void CNWCompMgr::SetCompsSelected(const std::set<QString>& guids)
{
    Lock lock(m_registryMutex);
    // Only sets flags: components outside guids are not deselected here, so the given ones join
    // what is already selected.
    for (const QString& guid : guids)
        if (IComp* comp = m_registry.SharedComp(guid).get()) comp->SetSelected(true);
}

}  // namespace UNIGINE
}  // namespace QORA
