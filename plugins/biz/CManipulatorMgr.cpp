/*
 * Keeps one manipulator entry per kind and attaches them to the selection on behalf of the current
 * process. Selection changes, applied transforms, a new kind and Refresh all end in
 * UpdateManipulators, which hands each entry the chosen kind, the process and the ids. A process
 * set by a caller replaces the default one for a limited time, governed by m_keepProcess.
 */
#include "plugins/biz/CManipulatorMgr.h"

#include "core/engine/interaction/manipulator/IZKUNEditorManipulator.h"
#include "plugins/biz/CCompManipulatorProcess.h"
#include "plugins/biz/CEditorManipulator.h"
#include "plugins/biz/SceneLookup.h"
#include "plugins/engine/api/ICompMgr.h"

namespace BIZHUB {

CManipulatorMgr::CManipulatorMgr() {
    // Without a scene manager there are no entries and no current process, so the loops over
    // m_entries do nothing.
    if (!FindBizSceneMgr()) return;
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) selector->AddSelectObserver(this);
    if (QORA::UNIGINE::ICompMgr* compMgr = FindCompMgr()) {
        compMgr->AddCompObserver(this, 5);
        m_observing = true;
    }
    // push_front reverses the order, so the list runs None, Scale, Rotate, Move.
    for (int kind : {int(Move), int(Rotate), int(Scale), int(None)}) m_entries.push_front(std::make_unique<CEditorManipulator>(kind));
    GetDefaultProcess();
    m_keepProcess = false;
    m_process = m_defaultProcess.get();
}

CManipulatorMgr::~CManipulatorMgr() {
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) selector->RemoveSelectObserver(this);
    if (QORA::UNIGINE::ICompMgr* compMgr = m_observing ? FindCompMgr() : nullptr) compMgr->RemoveCompObserver(this);
}

// Only stores the process; the entries get it at the next update. With keep true it survives one
// Refresh or selection change, and the one after that restores the default; with keep false the
// first already does.
void CManipulatorMgr::SetProcess(IManipulatorProcess* process, bool keep) {
    m_process = process;
    m_keepProcess = keep;
}

IManipulatorProcess* CManipulatorMgr::GetDefaultProcess() {
    if (!m_defaultProcess) m_defaultProcess = std::make_unique<CCompManipulatorProcess>();
    return m_defaultProcess.get();
}

bool CManipulatorMgr::IsManipulating() {
    if (m_kind == None) return false;
    for (const auto& entry : m_entries)
        if (entry->GetKind() == m_kind) {
            ZKSmartUnigine::IZKUNEditorManipulator* gizmo = entry->GetGizmo();
            // The entry of the chosen kind may have no gizmo, which counts as not manipulating.
            return gizmo && gizmo->IsVisible() && gizmo->IsActive();
        }
    return false;
}

void CManipulatorMgr::UpdateManipulators(const std::set<std::wstring>& ids) {
    const bool allowed = m_process && m_process->CanManipulate();
    // A refusing or missing process yields an empty id set, so entries are still updated, but with
    // nothing to act on.
    for (const auto& entry : m_entries) entry->Attach(m_kind, m_process, allowed ? ids : std::set<std::wstring>());
}

void CManipulatorMgr::SetManipulatorType(int kind) {
    if (kind == m_kind) return;
    m_kind = kind;
    if (!FindContextMgr()) return;
    std::set<std::wstring> ids = EngineSelectionIds();
    // The engine may report no selection while the selector still stores one, so its ids serve as
    // the fallback.
    if (ids.empty())
        if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) {
            QList<QString> stored;
            selector->GetSelectedCompIds(stored);
            for (const QString& id : stored) ids.insert(id.toStdWString());
        }
    UpdateManipulators(ids);
}

void CManipulatorMgr::Refresh() {
    if (!m_keepProcess) m_process = m_defaultProcess.get();
    if (FindContextMgr()) UpdateManipulators(EngineSelectionIds());
    // Cleared after the update, which uses up the single reprieve granted by SetProcess.
    m_keepProcess = false;
}

void CManipulatorMgr::OnSelectionChanged(const std::set<std::wstring>& ids) {
    if (!m_keepProcess) m_process = m_defaultProcess.get();
    UpdateManipulators(ids);
    m_keepProcess = false;
}

void CManipulatorMgr::OnCompsTransfApplied(const QStringList& /*guids*/) {
    // Follows the moved components without touching m_process or m_keepProcess, so a process set
    // by a caller stays in charge.
    if (m_kind != None) UpdateManipulators(EngineSelectionIds());
}

void CManipulatorMgr::SyncFromProcess() {
    if (!m_process) return;
    for (const auto& entry : m_entries)
        if (ZKSmartUnigine::IZKUNEditorManipulator* gizmo = entry->GetGizmo()) {
            gizmo->SetBasis(m_process->GetTransform({}));
            gizmo->SetObjectTransform(m_process->GetTransform({}));
        }
}

void CManipulatorMgr::SetAxisMask(int mask) {
    // Applies to the gizmos that exist now, whatever their kind; the mask is not stored.
    for (const auto& entry : m_entries)
        if (ZKSmartUnigine::IZKUNEditorManipulator* gizmo = entry->GetGizmo()) gizmo->SetAxisMask(std::uint32_t(mask));
}

void CManipulatorMgr::SetVisible(bool visible) {
    for (const auto& entry : m_entries)
        if (ZKSmartUnigine::IZKUNEditorManipulator* gizmo = entry->GetGizmo()) gizmo->SetVisible(visible);
}

}  // namespace BIZHUB
