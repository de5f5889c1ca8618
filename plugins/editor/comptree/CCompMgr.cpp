/*
 * Fronts the component tree for the rest of the editor: it holds the tree's item model and the
 * selection models and forwards the work to three helpers, one for selection edits, one for
 * recorded edits and one for inserting rows. The models must be set before those operations can
 * act on a tree. Edits of the selection or by record end with a reload of the shown view, while
 * the insert operations do not.
 */
#include "plugins/editor/comptree/CCompMgr.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/CCompItemInserter.h"
#include "plugins/editor/comptree/CCompTreeEditor.h"
#include "plugins/editor/comptree/CCompTreeRecorder.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

CCompMgr::CCompMgr()
    : m_treeEditor(new CCompTreeEditor), m_recorder(new CCompTreeRecorder), m_inserter(new CCompItemInserter) {}

// The helpers are owned here; the item and selection models are not, so they are left alone.
CCompMgr::~CCompMgr() {
    delete m_inserter;
    delete m_recorder;
    delete m_treeEditor;
}

QString CCompMgr::GetName() const { return QString::fromLatin1(kEditorCompMgrName); }

// The helpers keep their own pointers, so the model is passed to them together; one left out would
// go on editing the previous tree.
void CCompMgr::setCompModel(QStandardItemModel* model) {
    m_compModel = model;
    m_treeEditor->setModel(model);
    m_recorder->setModel(model);
    m_inserter->setModel(model);
}

void CCompMgr::setCompSelModel(QItemSelectionModel* selModel) {
    m_compSelModel = selModel;
    // The recorder gets none, since its operations take GUIDs or records.
    m_treeEditor->setSelModel(selModel);
    m_inserter->setSelModel(selModel);
}

void CCompMgr::setGisSelModel(QItemSelectionModel* selModel) { m_gisSelModel = selModel; }

void CCompMgr::clearTreeSelection(bool gis) {
    if (QItemSelectionModel* selModel = gis ? m_gisSelModel : m_compSelModel) selModel->clear();
}

void CCompMgr::syncTreeSelection(const GuidSet& guids) {
    // Clearing both first leaves a selection in at most one tree. The GUIDs pick which: with a
    // tile component among them the GIS selection is used, otherwise the component one. An empty
    // set just clears.
    clearTreeSelection(true);
    clearTreeSelection(false);
    if (guids.empty()) return;
    const bool gis = ContainsTileComp(guids);
    QItemSelectionModel* selModel = gis ? m_gisSelModel : m_compSelModel;
    if (!selModel) return;
    SelectItemsByGuid(qobject_cast<QStandardItemModel*>(const_cast<QAbstractItemModel*>(selModel->model())), selModel,
                      guids, !gis);
}

void CCompMgr::writeTreeOrder(const ItemSet& orderAndMembers, const ItemSet& orderAndParent,
                              const ItemSet& membership) {
    WriteTreeOrder(orderAndMembers, orderAndParent, membership);
}

QString CCompMgr::addSimplifyModel(const QString& modelGuid, const QMap<QString, QStringList>& subProjects) {
    return m_inserter->addSimplifyModel(modelGuid, subProjects);
}

void CCompMgr::addBimModeComp(const QString& bimProjGuid) { m_inserter->addBimModeComp(bimProjGuid); }

void CCompMgr::insertAddedComps(const QStringList& guids) { m_inserter->insertAddedComps(guids); }

void CCompMgr::insertCompsAfter(const QString& anchorGuid, const QStringList& guids) {
    m_inserter->insertCompsAfter(anchorGuid, guids);
}

void CCompMgr::addOsmComps(const QStringList& guids) { m_inserter->addOsmComps(guids); }

void CCompMgr::addModelItem(const QString& modelGuid) { m_inserter->addModelItem(modelGuid); }

void CCompMgr::removeModelItem(const QString& modelGuid) { m_inserter->removeModelItem(modelGuid); }

// Takes an explicit GUID instead of the selection and, unlike copySelections, does not reload the
// view.
QStringList CCompMgr::copyComps(const QString& guid, int count) { return m_treeEditor->copyComps(guid, count); }

void CCompMgr::dragSelections(const QModelIndex& targetIndex) {
    // The edit comes before the reload so that the view refreshes from the finished state; the
    // other edits below keep this order.
    m_treeEditor->dragSelections(targetIndex);
    reloadView();
}

void CCompMgr::copySelections() {
    m_treeEditor->copySelections();
    reloadView();
}

void CCompMgr::groupSelections() {
    m_treeEditor->groupSelections();
    reloadView();
}

void CCompMgr::groupSplitSelections() {
    m_treeEditor->groupSplitSelections();
    reloadView();
}

DragRecord CCompMgr::getDragRecord(const DragRecord& record) const { return m_recorder->getDragRecord(record); }

SGroupRecord CCompMgr::getGroupRecord(const SGroupRecord& record) const { return m_recorder->getGroupRecord(record); }

void CCompMgr::dragByRecord(const DragRecord& record) {
    m_recorder->dragByRecord(record);
    reloadView();
}

void CCompMgr::groupByRecord(const SGroupRecord& record) {
    m_recorder->groupByRecord(record);
    reloadView();
}

void CCompMgr::ungroupByRecord(const SGroupRecord& record) {
    m_recorder->ungroupByRecord(record);
    reloadView();
}

void CCompMgr::removeCompItems(const QStringList& guids) {
    m_recorder->removeCompItems(guids);
    reloadView();
}

void CCompMgr::restoreCompItems(const QStringList& guids) {
    m_recorder->restoreCompItems(guids);
    reloadView();
}

void CCompMgr::deleteSelections() {
    m_treeEditor->deleteSelections();
    reloadView();
}

void CCompMgr::reloadView() {
    auto* shown = m_compSelModel
                      ? qobject_cast<NWUTILITY::CTreeModel*>(const_cast<QAbstractItemModel*>(m_compSelModel->model()))
                      : nullptr;
    // The signal goes out only when the view shows a CTreeModel other than the edited model. With
    // no selection model, a model of another type or the edited model itself, nothing is emitted.
    if (shown && shown != m_compModel) emit shown->reflushModel();
}

// Looks the manager up under the same constant that GetName returns, so the two must change
// together; callers test the result for null.
CCompMgr* GetEditorCompMgr() { return FindMgr<CCompMgr>(kEditorCompMgrName); }

}  // namespace Terrix
