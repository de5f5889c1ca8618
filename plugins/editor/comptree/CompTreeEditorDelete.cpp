// Deleting the selected items of the component tree.
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include <algorithm>

#include "plugins/editor/comptree/CCompTreeEditor.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TreeEditHelpers.h"
#include "plugins/editor/comptree/WriteTreeOrder.h"
#include "plugins/editor/core/web/WebLookups.h"

namespace Terrix {

namespace {

const QString kDeleteTitle = QStringLiteral("删除构件");

bool IsProjectItem(QStandardItem* item) {
    const QString kind = GetItemMapValue(item, ItemKey::kNodeType);
    return kind == NodeType::kVxmProj || kind == NodeType::kBimProj;
}

// Model projects are deleted only in the BIM mode or on the main project.
void KeepModelProjectsWhereAllowed(QList<QStandardItem*>& items) {
    // Without the link the answer counts as no, and the model projects drop out of the list.
    const auto& allowed = EditorLinks().bimModeOrMainProject;
    if (allowed && allowed()) return;
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](QStandardItem* item) {
                                   return GetItemMapValue(item, ItemKey::kNodeType) == NodeType::kVxmProj;
                               }),
                items.end());
}

void RemoveItemWithChildren(QStandardItem* item) {
    while (item->rowCount() > 0) item->removeRow(0);
    // parent() is null for a top-level item, whose real parent is the model's invisible root.
    // removeRow destroys the item, so the pointer must not be used afterwards.
    QStandardItem* parent = item->parent() ? item->parent() : item->model()->invisibleRootItem();
    parent->removeRow(item->row());
}

// Items mapped by GUID may lie inside one another; removing an outer one frees the inner ones.
QList<QStandardItem*> OutermostItems(QStandardItemModel& model, const QList<QStandardItem*>& items) {
    QModelIndexList indexes;
    for (QStandardItem* item : items) indexes.append(item->index());
    QList<QStandardItem*> outermost;
    // An item mapped twice is kept once; removing it a second time would use a destroyed item.
    for (const QModelIndex& index : TopMostIndexes(indexes))
        if (!outermost.contains(model.itemFromIndex(index))) outermost.append(model.itemFromIndex(index));
    return outermost;
}

}  // namespace

void CCompTreeEditor::deleteSelections() {
    const Operation operation(m_busy);
    if (!operation.started() || !m_model || !m_selModel) return;
    captureSelection();
    const bool fromOtherTree = !m_otherItems.isEmpty();
    // Filtering happens in the tree the selection came from, before its items are mapped into this
    // one.
    KeepModelProjectsWhereAllowed(fromOtherTree ? m_otherItems : m_items);
    if (fromOtherTree) mapOtherSelection();
    classifyForDelete();
    const SEditorLinks& links = EditorLinks();
    // A single project item refuses the whole deletion while a conversion runs, not just its own
    // part. Without the link no conversion counts as running.
    const bool refused = !m_items.isEmpty() && links.conversionRunning && links.conversionRunning() &&
                         std::any_of(m_items.begin(), m_items.end(), IsProjectItem);
    if (refused) {
        if (links.notice) links.notice(kDeleteTitle, QStringLiteral("楼层加载中不允许删除bim工程"));
    } else if (!m_items.isEmpty() && links.question &&
               links.question(kDeleteTitle, QStringLiteral("确定删除选择构件？"))) {
        // Emptied while the rows still exist, so that removing them does not alter a live
        // selection row by row.
        m_selModel->clearSelection();
        // After this loop the pointers to removed items in m_items dangle. The component deletion
        // therefore goes by m_pendingDelete, which holds GUIDs and was prepared while the items
        // existed.
        for (QStandardItem* item : OutermostItems(*m_model, m_items)) RemoveItemWithChildren(item);
        pushDeleteRecord();
        DeleteCompsWithSubProjects(m_pendingDelete);
        removeDeletedModel();
        WriteTreeOrder(m_orderAndMembers, m_orderAndParent, m_membership);
        m_selModel->clear();
    }
    // Also reached after a refusal or a "no", so the captured state is not carried into the next
    // operation.
    reset();
}

// Searches the child GUIDs of the projects in the current record and removes the model from the
// first project that holds it. An empty GUID or an unset link ends it without a change.
void CCompTreeEditor::removeDeletedModel() {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    QORA::UNIGINE::IUnigineProjectMgr* projects = FindProjectMgr();
    const auto& projectGuids = EditorLinks().currentProjectGuids;
    if (m_removedModelGuid.isEmpty() || !comps || !projects || !projectGuids) return;
    for (const QString& projGuid : projectGuids())
        if (comps->GetChildGuids(projGuid).contains(m_removedModelGuid))
            return projects->RemoveModel(projGuid, m_removedModelGuid);
}

}  // namespace Terrix
