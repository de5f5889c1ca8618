/*
 * Gathers what one tree operation works on and turns it into undo records. captureSelection puts
 * the selected items into the list for the component tree or the one for another tree, and
 * mapOtherSelection finds the component-tree items for the latter by GUID. From these the other
 * methods collect parents, components to delete, and places for drag and split records. Places are
 * read from the live tree, so they have to be taken before items move. The methods add to the
 * lists and sets, and reset empties them between operations.
 */
#include "plugins/editor/comptree/CCompTreeEditor.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QStringList>

#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TreeEditHelpers.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/comptree/WalkItemTree.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

namespace {

// Items without children end the recursion and are not collected. For a group G holding a leaf A
// and a group H with a leaf B, both sets get G and H.
void CollectParentsOf(QStandardItem* item, QSet<QStandardItem*>& orderAndParent, QSet<QStandardItem*>& membership) {
    if (!item || !item->hasChildren()) return;
    orderAndParent.insert(item);
    membership.insert(item);
    for (int row = 0; row < item->rowCount(); ++row) CollectParentsOf(item->child(row), orderAndParent, membership);
}

// Where the items lie now: parent GUID, GUID and row each.
QList<SPlaceEntry> PlacesOf(const QList<QStandardItem*>& items) {
    QList<SPlaceEntry> places;
    for (QStandardItem* item : items)
        places.append({GetItemMapValue(item->parent(), ItemKey::kGuid), GetItemMapValue(item, ItemKey::kGuid), item->row()});
    return places;
}

}  // namespace

CCompTreeEditor::CCompTreeEditor() : m_copyMap(new QMap<QString, QString>) {}

CCompTreeEditor::~CCompTreeEditor() { delete m_copyMap; }

void CCompTreeEditor::captureSelection() {
    if (!m_selModel || !m_selModel->model()) return;
    const QModelIndexList top = TopMostIndexes(m_selModel->selectedIndexes());
    // The cast gives null for a model of another class; the check below then returns with both
    // lists unchanged.
    auto* shown = qobject_cast<const QStandardItemModel*>(m_selModel->model());
    QList<QStandardItem*>& into = shown == m_model ? m_items : m_otherItems;
    if (!shown) return;
    for (const QModelIndex& index : top)
        if (QStandardItem* item = shown->itemFromIndex(index)) into.append(item);
}

void CCompTreeEditor::mapOtherSelection() {
    if (!m_model) return;
    QStringList guids;
    for (QStandardItem* item : m_otherItems) guids.append(GetItemMapValue(item, ItemKey::kGuid));
    const QString target = m_otherCurrentItem ? GetItemMapValue(m_otherCurrentItem, ItemKey::kGuid) : QString();
    // Matches are appended in the tree's breadth-first order, not in the order of selection.
    WalkItemTree(m_model->invisibleRootItem(), [&](QStandardItem* item) {
        const QString guid = GetItemMapValue(item, ItemKey::kGuid);
        if (guids.contains(guid)) m_items.append(item);
        if (!target.isEmpty() && guid == target) m_currentItem = item;
        return true;
    }, kBreadthFirst);
}

void CCompTreeEditor::classifyForDelete() {
    for (QStandardItem* item : m_items) {
        // The parent is noted whatever the kind, since its remaining rows shift when the item
        // goes.
        m_orderAndMembers.insert(ParentOrRoot(item));
        // A VXM project is set aside by its GUID and stays out of the pending set; a BIM project
        // is entered under its kBimModeComp value instead of its own GUID.
        const QString kind = GetItemMapValue(item, ItemKey::kNodeType);
        if (kind == NodeType::kVxmProj)
            m_removedModelGuid = GetItemMapValue(item, ItemKey::kGuid);
        else if (kind == NodeType::kBimProj)
            m_pendingDelete.insert(GetItemMapValue(item, ItemKey::kBimModeComp));
        else
            m_pendingDelete.insert(GetItemMapValue(item, ItemKey::kGuid));
    }
}

void CCompTreeEditor::collectParents(const QList<QStandardItem*>& items) {
    for (QStandardItem* item : items) CollectParentsOf(item, m_orderAndParent, m_membership);
}

// The group record's member list serves as the store, so it holds the parents and rows from before
// the move.
void CCompTreeEditor::captureDragPlaces() { m_groupRecord.members.append(PlacesOf(m_items)); }

void CCompTreeEditor::pushDragRecord() {
    // Without a receiver for mementos none is allocated.
    if (EditorLinks().pushMemento) PushMemento(new CDragMemento(PlacesOf(m_items)));
}

void CCompTreeEditor::pushSplitRecord() {
    if (!EditorLinks().pushMemento || !m_currentItem) return;
    // Set before the loop, which uses it as each member's parent: three children become entries
    // with rows 0, 1 and 2 under this GUID.
    m_groupRecord.groupGuid = GetItemMapValue(m_currentItem, ItemKey::kGuid);
    m_groupRecord.row = m_currentItem->row();
    m_groupRecord.parentGuid = GetItemMapValue(m_currentItem->parent(), ItemKey::kGuid);
    for (int row = 0; row < m_currentItem->rowCount(); ++row)
        m_groupRecord.members.append(
            {m_groupRecord.groupGuid, GetItemMapValue(m_currentItem->child(row), ItemKey::kGuid), row});
    PushMemento(new CSplitMemento(m_groupRecord));
}

void CCompTreeEditor::pushDeleteRecord() {
    const auto& pushDelete = EditorLinks().pushDelete;
    if (!FindCompMgr() || !pushDelete) return;
    QStringList guids;
    // GUIDs without a component are left out. The set has no fixed order, so neither has the list.
    for (const QString& guid : m_pendingDelete)
        if (CompOf(guid)) guids.append(guid);
    pushDelete(guids);
}

void CCompTreeEditor::pushAddRecordForItems(const QList<QStandardItem*>& items) {
    const auto& pushAdd = EditorLinks().pushAdd;
    if (items.isEmpty() || !pushAdd) return;
    QStringList guids;
    for (QStandardItem* item : items) guids.append(GetItemMapValue(item, ItemKey::kGuid));
    pushAdd(guids);
}

// The item pointers must go because a later edit or rebuild may delete the items. The copy map,
// the busy flag and the group record's GUIDs and row are kept.
void CCompTreeEditor::reset() {
    m_items.clear();
    m_otherItems.clear();
    m_currentItem = nullptr;
    m_otherCurrentItem = nullptr;
    m_pendingDelete.clear();
    m_removedModelGuid.clear();
    m_groupRecord.members.clear();
    m_orderAndMembers.clear();
    m_orderAndParent.clear();
    m_membership.clear();
}

}  // namespace Terrix
