/*
 * Drives the tree of model projects: it rebuilds the rows when a project is ready in BIM mode and
 * hands the model and the view's selection model to the editor's component manager. Model added,
 * replaced and removed events for the current project, and deletion requests, are then passed to
 * that manager, which edits the shared model.
 */
#include "plugins/editor/comptree/CBimTreeController.h"

#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

CBimTreeController::CBimTreeController() : m_model(new CBimTreeModel) {}

CBimTreeController::~CBimTreeController() {
    // Comes before the delete, since an observer callback after it would work on a freed model.
    LeaveManagers(this, nullptr);
    delete m_model;
}

void CBimTreeController::InitContext(QQmlContext* context) {
    SetTreeContext(context, "bimTreeModel", m_model, "bimTreeControl", this);
}

void CBimTreeController::OnProjectReady() {
    const QString project = CurrentProjectGuid();
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    if (m_model && !project.isEmpty() && projects && projects->GetBimMode()) {
        // BuildVxmTree appends, so without the clear the rows of a second project would follow
        // those of the first.
        m_model->clear();
        BuildVxmTree(m_model, project);
    }
    m_selection.release();
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setCompModel(m_model);
    ObserveManagers(this, nullptr);
}

void CBimTreeController::OnProjectClosed() { LeaveManagers(this, nullptr); }

void CBimTreeController::OnModelAdded(const QString& projGuid, const QString& modelGuid) {
    if (!IsCurrentProject(projGuid)) return;
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> current = FindProjectModel(projGuid);
    CCompMgr* editor = GetEditorCompMgr();
    // Ignored unless the project model has a BIM manager for the GUID.
    if (current && editor && current->GetBimMgrFor(modelGuid)) editor->addModelItem(modelGuid);
}

void CBimTreeController::OnModelReplaced(const QString& projGuid, const QString& modelGuid,
                                         const QString& otherModelGuid) {
    if (!IsCurrentProject(projGuid)) return;
    if (CCompMgr* editor = GetEditorCompMgr()) {
        // The old row goes first, and addModelItem then works out a position for the new one, so
        // the replacement need not land in the same row.
        editor->removeModelItem(modelGuid);
        editor->addModelItem(otherModelGuid);
    }
}

void CBimTreeController::OnModelRemoved(const QString& projGuid, const QString& modelGuid) {
    if (!IsCurrentProject(projGuid) || !FindProjectMgr()) return;
    if (CCompMgr* editor = GetEditorCompMgr()) editor->removeModelItem(modelGuid);
}

void CBimTreeController::compSelectionChanged(QVariant sel, QVariant deSel, QVariant selModel) {
    if (const auto& changed = EditorLinks().treeSelectionChanged) changed(sel, deSel, selModel, false);
}

void CBimTreeController::doubleClicked(QVariant selModel, QVariant targIndex) {
    QStandardItem* item = DoubleClickedItem(selModel, targIndex);
    // Rows of other kinds do nothing on a double click.
    if (GetItemMapValue(item, ItemKey::kNodeType) == NodeType::kVxmProj)
        ExecGuidCommand("MOVETOVXMSCREENVIEWPORT", GetItemMapValue(item, ItemKey::kGuid));
}

void CBimTreeController::setSelModel(QVariant selModel) {
    // The held selection is updated first, since the editor receives the selection model read back
    // from it.
    m_selection.setSelModel(SelectionModelOf(selModel));
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setCompSelModel(m_selection.selModel());
}

void CBimTreeController::setSelState(bool bSel) { m_selection.setSelState(bSel); }
void CBimTreeController::addSelectedIndex() { m_selection.addSelectedIndex(); }

void CBimTreeController::deleteSelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->deleteSelections();
}

}  // namespace Terrix
