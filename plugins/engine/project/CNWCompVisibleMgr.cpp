/*
 * Shows and hides the components of the owning project, all at once, by type or by guid, and
 * records the state asked for so that a repeated request does no work. One mutex guards the map by
 * type and the all-visible flag. It is released before components are switched or observers told,
 * so a callback may query this object without a deadlock.
 */
#include "plugins/engine/project/CNWCompVisibleMgr.h"

#include <QList>

#include "framework/kernel/IFramework.h"
#include "plugins/engine/api/ICompMgr.h"
#include "plugins/engine/api/IServerProjectModel.h"
#include "plugins/engine/comp/CompKinds.h"

namespace QORA {
namespace UNIGINE {

namespace {

// Components a BIM project brings in are shown from the start.
const QString kImportCompType = QStringLiteral("Type_ImportComp");
const QString kBimOwnerType = QStringLiteral("BIM");

void Show(const QList<IComp*>& comps, bool visible) {
    for (IComp* comp : comps) comp->SetVisible(visible, true);
}

}  // namespace

ICompMgr* CNWCompVisibleMgr::CompMgr() {
    return dynamic_cast<ICompMgr*>(GetFramework()->GetMgrObject(QString::fromLatin1(kCompMgrName)));
}

void CNWCompVisibleMgr::InitVisibility() {
    QMap<QString, bool> visible;
    if (ICompMgr* compMgr = CompMgr()) {
        if (m_owner->GetType() == kBimOwnerType) visible.insert(kImportCompType, true);
        for (const QString& type : compMgr->CollectDescendantGuids(m_owner->GetGuid())) visible.insert(type, true);
    }
    // The map is built before the lock is taken, so the component manager is not called under it
    // and readers see either the old map or the complete new one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_visible = visible;
    m_allVisible = 1;
}

void CNWCompVisibleMgr::SetAllVisible(bool visible) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_allVisible == int(visible)) return;
        m_allVisible = int(visible);
    }
    ICompMgr* compMgr = CompMgr();
    if (!compMgr) return;
    QList<IComp*> comps;
    compMgr->GetDescendantComps(m_owner->GetGuid(), comps, QString());
    Show(comps, visible);
    ApplyVisibility(visible);
    NotifyObservers([visible](ICompVisibleObserver* observer) { observer->OnAllVisibleChanged(visible); });
}

int CNWCompVisibleMgr::IsAllVisible() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_allVisible;
}

// Components of this inner type are fetched by a query of their own. Called alone, this changes
// neither the flag nor the map and tells no observer.
void CNWCompVisibleMgr::ApplyVisibility(bool visible) {
    ICompMgr* compMgr = CompMgr();
    if (!compMgr) return;
    QList<IComp*> comps;
    compMgr->GetDescendantCompsByInnerType(m_owner->GetGuid(), comps, CompKinds::kBimMode);
    Show(comps, visible);
}

void CNWCompVisibleMgr::SetCompVisible(const QString& type, bool visible) {
    ICompMgr* compMgr = CompMgr();
    if (type.isEmpty() || !compMgr) return;
    {
        // A type not recorded yet is switched and recorded whatever is asked.
        std::lock_guard<std::mutex> lock(m_mutex);
        // The lookup tells a missing type from one recorded as hidden. With value(type, false) the
        // first request to hide a type would look already done.
        const auto recorded = m_visible.constFind(type);
        if (recorded != m_visible.constEnd() && recorded.value() == visible) return;
    }
    QList<IComp*> comps;
    compMgr->GetAllComps(m_owner->GetGuid(), comps, type);
    Show(comps, visible);
    {
        // The new state is recorded before the observers are told, so one that calls IsCompVisible
        // gets the new value.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_visible.insert(type, visible);
    }
    NotifyObservers([&type, visible](ICompVisibleObserver* observer) { observer->OnCompVisibleChanged(type, visible); });
}

bool CNWCompVisibleMgr::IsCompVisible(const QString& type) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_visible.value(type, false);
}

QMap<QString, bool> CNWCompVisibleMgr::GetVisibilityMap() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_visible;
}

void CNWCompVisibleMgr::SetCompsVisible(const QStringList& guids, bool visible) {
    ICompMgr* compMgr = CompMgr();
    if (!compMgr) return;
    // One copy serves the whole loop, so every guid is judged by the same state and no lock is
    // held during SetVisible.
    const QMap<QString, bool> recorded = GetVisibilityMap();
    for (const QString& guid : guids) {
        IComp* comp = compMgr->GetComp(guid);
        if (!comp) continue;
        const QString type = comp->GetType();
        // A recorded type overrides the argument: with its type recorded as false, a component
        // stays hidden even if visible is true. An empty or unrecorded type takes the argument.
        comp->SetVisible(!type.isEmpty() && recorded.contains(type) ? recorded.value(type) : visible, true);
    }
}

void CNWCompVisibleMgr::AddObserver(ICompVisibleObserver* observer, const int& priority) {
    ISubject<ICompVisibleObserver>::AddObserver(observer, priority);
}

void CNWCompVisibleMgr::RemoveObserver(ICompVisibleObserver* observer) {
    ISubject<ICompVisibleObserver>::RemoveObserver(observer);
}

}  // namespace UNIGINE
}  // namespace QORA
