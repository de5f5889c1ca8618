/*
 * Fills a tree model with the open project's components and keeps it in step with the managers'
 * notifications. OnProjectReady builds the tree, hands the model to CCompMgr and starts observing;
 * OnProjectClosed and the destructor end the observation. Most notifications are handled item by
 * item, while scene and ZKG model imports rebuild the whole tree. The edits a user starts in the
 * view are passed on to CCompMgr and do nothing while no such manager is registered.
 */
#include "plugins/editor/comptree/CCompTreeController.h"

#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

CCompTreeController::CCompTreeController() : m_model(new CCompTreeModel) {}

CCompTreeController::~CCompTreeController() {
    // Observation ends first, so no notification can reach a handler after its model is gone.
    LeaveManagers(this, this);
    delete m_model;
}

void CCompTreeController::InitContext(QQmlContext* context) {
    SetTreeContext(context, "compTreeModel", m_model, "compTreeControl", this);
}

void CCompTreeController::OnProjectReady() {
    // The tree is filled before the manager gets the model and before observation starts, so later
    // notifications meet a finished tree.
    Rebuild();
    m_selection.release();
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setCompModel(m_model);
    ObserveManagers(this, this);
}

void CCompTreeController::OnProjectClosed() {
    // Both holders of the selection model let go of it here; this handler leaves the rows of the
    // tree alone.
    m_selection.setSelModel(nullptr);
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setCompSelModel(nullptr);
    LeaveManagers(this, this);
}

void CCompTreeController::Rebuild() {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!m_model || !comps) return;
    // clear() deletes the items, so item pointers and indexes taken earlier are invalid from here
    // on. It runs before the project check: without an open project the tree ends up empty,
    // whereas without a component manager the old rows stay.
    m_model->clear();
    const QString project = CurrentProjectGuid();
    if (project.isEmpty()) return;
    QList<QORA::UNIGINE::IComp*> all;
    comps->GetAllComps(project, all, QString());
    BuildCompTree(m_model, all, true);
}

void CCompTreeController::RebuildAndWriteOrder() {
    Rebuild();
    if (CCompMgr* editor = GetEditorCompMgr()) editor->writeTreeOrder({m_model->invisibleRootItem()}, {}, {});
}

void CCompTreeController::OnEngineSceneImported(const QString&) { RebuildAndWriteOrder(); }
void CCompTreeController::OnZkgModelImported(const QString&) { RebuildAndWriteOrder(); }

void CCompTreeController::OnCompAdded(const QString& projGuid, const QStringList& guids) {
    InsertAddedCompItems(projGuid, guids, true);
}

void CCompTreeController::OnCompsWithdrawn(const QString& projGuid, const QStringList& guids) {
    RemoveWithdrawnCompItems(projGuid, guids, true);
}

void CCompTreeController::OnCompsRecovered(const QString& projGuid, const QStringList& guids) {
    RestoreRecoveredCompItems(projGuid, guids, true);
}

void CCompTreeController::OnNameChanged(const QString&, const QStringList& guids) { RenameCompItems(m_model, guids); }

void CCompTreeController::OnTransfChanged(const QStringList& guids, bool before) {
    RecordTransformBeforeMove(guids, before);
}

void CCompTreeController::OnZkgCompsImported(const QString&, const QStringList& guids) {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->addOsmComps(guids);
}

void CCompTreeController::compSelectionChanged(QVariant sel, QVariant deSel, QVariant selModel) {
    if (const auto& changed = EditorLinks().treeSelectionChanged) changed(sel, deSel, selModel, false);
}

void CCompTreeController::doubleClicked(QVariant selModel, QVariant targIndex) {
    const QString guid = GetItemMapValue(DoubleClickedItem(selModel, targIndex), ItemKey::kGuid);
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    QORA::UNIGINE::IComp* comp = comps && !guid.isEmpty() ? comps->GetComp(guid) : nullptr;
    // A plain folder ends here, but a group head goes on although it is a folder too. comp is also
    // null for an empty GUID or without a component manager.
    if (!comp || (comp->IsFolder() && !comp->IsGroupHead())) return;
    // The card comes in addition: the fly-to command below runs for BIM components as well.
    if (comp->IsBimMode())
        if (const auto& show = EditorLinks().showBimModeCompCard) show(guid);
    ExecGuidCommand("FLYTOCOMP", guid);
}

void CCompTreeController::setSelModel(QVariant selModel) {
    m_selection.setSelModel(SelectionModelOf(selModel));
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setCompSelModel(m_selection.selModel());
}

void CCompTreeController::setSelState(bool bSel) { m_selection.setSelState(bSel); }
void CCompTreeController::addSelectedIndex() { m_selection.addSelectedIndex(); }

void CCompTreeController::deleteSelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->deleteSelections();
}

void CCompTreeController::dragSelections(QModelIndex targetIndex) {
    // A held selection stops the drag here; the other edits are passed on without this check.
    if (m_selection.isHeld()) return;
    if (CCompMgr* editor = GetEditorCompMgr()) editor->dragSelections(targetIndex);
}

void CCompTreeController::copySelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->copySelections();
}

void CCompTreeController::groupSelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->groupSelections();
}

void CCompTreeController::groupSplitSelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->groupSplitSelections();
}

}  // namespace Terrix
