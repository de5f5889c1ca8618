/*
 * Keeps the component tree of the current project in step with the component manager and passes
 * the view's commands on to CCompMgr. Rebuild fills the model from the BIM bindings and all
 * components, and the observer methods patch it through shared tree helpers. The editor is handed
 * the model when a project is ready and the selection model when the view sets it, so commands
 * such as copy or group carry no arguments. Opening a project also registers a selection filter,
 * which closing removes.
 */
#include "plugins/editor/comptree/CSubCompController.h"

#include <QColor>

#include "plugins/editor/comptree/BuildTrees.h"
#include "plugins/editor/comptree/CCompMgr.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

// Used both to add and to remove the filter; the two calls must name the same text.
const QString kEditorFilterName = QStringLiteral("EditorFilter");

}  // namespace

// The tests run in order of weight. A colour alpha other than 255 gives true in every project
// mode; an opaque component depends on IsModelProject, and only when the mode is 0 or no mode link
// is set. Null gives false.
bool EditorFilter(QORA::UNIGINE::IComp* comp) {
    if (!comp) return false;
    if (comp->GetColor().alpha() != 255) return true;
    const auto& mode = EditorLinks().projectMode;
    if (mode && mode() != 0) return false;
    return comp->IsModelProject();
}

CSubCompController::CSubCompController() : m_model(new CSubCompTreeModel) {}

CSubCompController::~CSubCompController() {
    // Done before the model is deleted, because the observer methods work on it.
    LeaveManagers(this, this);
    delete m_model;
}

void CSubCompController::InitContext(QQmlContext* context) {
    SetTreeContext(context, "subCompModel", m_model, "subCompControl", this);
}

// The model is filled before the editor receives it, and observing starts last, so change notices
// meet a finished tree.
void CSubCompController::OnProjectReady() {
    Rebuild();
    if (const auto& add = EditorLinks().addSelectFilter) add(kEditorFilterName, &EditorFilter);
    m_selection.release();
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setCompModel(m_model);
    ObserveManagers(this, this);
}

void CSubCompController::OnProjectClosed() {
    if (const auto& remove = EditorLinks().removeSelectFilter) remove(kEditorFilterName);
    LeaveManagers(this, this);
}

void CSubCompController::Rebuild() {
    if (!m_model) return;
    // Cleared before the manager and project are checked, so the tree is empty, not stale, when
    // either is missing.
    m_model->clear();
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const QString project = CurrentProjectGuid();
    if (!comps || project.isEmpty()) return;
    QMap<QString, QString> bindings;
    comps->GetBimBindings(project, bindings);
    // QMap iterates in key order, so the BIM items are added in the same sequence at each rebuild.
    for (auto binding = bindings.cbegin(); binding != bindings.cend(); ++binding)
        AddBimProjItem(m_model->invisibleRootItem(), binding.key(), binding.value());
    QList<QORA::UNIGINE::IComp*> all;
    comps->GetAllComps(project, all, QString());
    BuildCompTree(m_model, all, false);
}

// Follows the current project to the component named by its kSubProjCompId and stores the BIM
// project ids there. If the manager, the project model or that component is missing, nothing is
// written.
void CSubCompController::updateSubProjectBimProjects() {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const QString project = CurrentProjectGuid();
    const QSharedPointer<QORA::UNIGINE::IServerProjectModel> current = FindProjectModel(project);
    if (!comps || !current) return;
    QORA::UNIGINE::IComp* holder = comps->GetComp(current->GetValue(CompParam::kSubProjCompId.toStdWString()));
    if (!holder) return;
    QMap<QString, QString> bindings;
    comps->GetBimBindings(project, bindings);
    // Passes the full set of binding values, not a difference, so it can be called again after any
    // change of the bindings.
    holder->SetBimProjectIds(bindings.values());
}

void CSubCompController::OnCompAdded(const QString& projGuid, const QStringList& guids) {
    InsertAddedCompItems(projGuid, guids, false);
}

void CSubCompController::OnCompsWithdrawn(const QString& projGuid, const QStringList& guids) {
    RemoveWithdrawnCompItems(projGuid, guids, false);
}

void CSubCompController::OnCompsRecovered(const QString& projGuid, const QStringList& guids) {
    RestoreRecoveredCompItems(projGuid, guids, false);
}

void CSubCompController::OnNameChanged(const QString&, const QStringList& guids) { RenameCompItems(m_model, guids); }

void CSubCompController::OnTransfChanged(const QStringList& guids, bool before) {
    RecordTransformBeforeMove(guids, before);
}

void CSubCompController::OnZkgCompsImported(const QString&, const QStringList& guids) {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->addOsmComps(guids);
}

void CSubCompController::compSelectionChanged(QVariant sel, QVariant deSel, QVariant selModel) {
    if (const auto& changed = EditorLinks().treeSelectionChanged) changed(sel, deSel, selModel, false);
}

void CSubCompController::doubleClicked(QVariant selModel, QVariant targIndex) {
    QStandardItem* item = DoubleClickedItem(selModel, targIndex);
    if (!item) return;
    const QString guid = GetItemMapValue(item, ItemKey::kGuid);
    const QString kind = GetItemMapValue(item, ItemKey::kNodeType);
    // A VXM project is reached by its own command, a BIM project node does nothing on a double
    // click, and any other item is flown to by its GUID.
    if (kind == NodeType::kVxmProj) ExecGuidCommand("FLYTOVXMPROJCENTER", guid);
    else if (kind != NodeType::kBimProj) FlyToComp(guid);
}

void CSubCompController::setSelModel(QVariant selModel) {
    m_selection.setSelModel(SelectionModelOf(selModel));
    // The editor gets the model as m_selection reports it, so the helper has to be set first.
    if (CCompMgr* editor = GetEditorCompMgr()) editor->setCompSelModel(m_selection.selModel());
}

void CSubCompController::setSelState(bool bSel) { m_selection.setSelState(bSel); }
void CSubCompController::addSelectedIndex() { m_selection.addSelectedIndex(); }

void CSubCompController::deleteSelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->deleteSelections();
}

void CSubCompController::dragSelections(QVariant targetIndex) {
    // A drag is ignored while the selection is held; the other commands here make no such check.
    if (m_selection.isHeld()) return;
    if (CCompMgr* editor = GetEditorCompMgr()) editor->dragSelections(IndexOf(targetIndex));
}

void CSubCompController::copySelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->copySelections();
}

void CSubCompController::groupSelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->groupSelections();
}

void CSubCompController::groupSplitSelections() {
    if (CCompMgr* editor = GetEditorCompMgr()) editor->groupSplitSelections();
}

}  // namespace Terrix
