/*
 * Replays recorded places on the tree model and then writes the changed order back to the
 * components. A replay looks up items by GUID, notes in three sets which parents and items are
 * affected, changes the tree, calls WriteTreeOrder with the sets and resets. applyMovePlan does
 * the lookup and the moves for dragging, grouping and ungrouping alike. The two get methods work
 * the other way round and read the present places from the components, without touching the model.
 */
#include "plugins/editor/comptree/CCompTreeRecorder.h"

#include <QHash>
#include <QMap>
#include <QStandardItemModel>

#include <algorithm>

#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TreeEditHelpers.h"
#include "plugins/editor/comptree/WalkItemTree.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

using QORA::UNIGINE::IComp;

namespace {

// Gives 0 when the parameter is empty or not a number.
int StoredOrder(IComp* comp) { return comp->GetParam(CompParam::kUiOrder).toInt(); }

// A record entry with the tree item it moves; item is null until the walk over the tree has ended.
struct PlannedMove {
    SPlaceEntry entry;
    QStandardItem* item = nullptr;
};

// The climb starts at the second item itself, so an item counts as its own ancestor. Moving an
// item below itself would cut that branch off the tree, which this test rules out.
bool IsSelfOrAncestor(QStandardItem* item, QStandardItem* of) {
    for (QStandardItem* at = of; at; at = at->parent())
        if (at == item) return true;
    return false;
}

// Takes the item from its parent and puts it into the parent at the row, or last when the row lies beyond.
void MoveItem(QStandardItem* item, QStandardItem* parent, int row) {
    QList<QStandardItem*> taken = ParentOrRoot(item)->takeRow(item->row());
    // The row counts without the item itself: moving A in A, B, C to row 2 first leaves B, C and
    // then gives B, C, A. A negative row becomes 0.
    parent->insertRow(std::clamp(row, 0, parent->rowCount()), taken);
}

// Adds the component's item under the parent at its stored order, with its members unless simplified.
void AddCompItem(IComp* comp, QStandardItem* parent) {
    QVariantMap map;
    FillCompItemMap(comp, map);
    QStandardItem* item = NewRecordItem(map);
    const QString order = comp->GetParam(CompParam::kUiOrder);
    // An empty order puts the item last; converted to a number it would be 0 and put it first.
    if (order.isEmpty())
        parent->appendRow(item);
    else
        parent->insertRow(std::clamp(order.toInt(), 0, parent->rowCount()), item);
    if (comp->IsSimplifyMode()) return;
    for (const QString& member : MembersOf(comp))
        if (IComp* child = CompOf(member)) AddCompItem(child, item);
}

}  // namespace

DragRecord CCompTreeRecorder::getDragRecord(const DragRecord& record) const {
    DragRecord now;
    if (!FindCompMgr()) return now;
    for (const SPlaceEntry& entry : record)
        if (IComp* comp = CompOf(entry.guid)) now.append({comp->GetDummyParent(), entry.guid, StoredOrder(comp)});
    return now;
}

SGroupRecord CCompTreeRecorder::getGroupRecord(const SGroupRecord& record) const {
    SGroupRecord now;
    if (CurrentProjectGuid().isEmpty() || !FindCompMgr()) return now;
    now.members = getDragRecord(record.members);
    now.groupGuid = record.groupGuid;
    if (IComp* group = CompOf(record.groupGuid)) {
        now.parentGuid = group->GetDummyParent();
        now.row = StoredOrder(group);
    } else {
        // Without a group component there is no stored place to read, so the recorded one is kept.
        now.parentGuid = record.parentGuid;
        now.row = record.row;
    }
    return now;
}

void CCompTreeRecorder::applyMovePlan(const DragRecord& entries) {
    if (!m_model) return;
    QMap<QString, QList<PlannedMove>> byParent;
    QHash<QString, QStandardItem*> destinations;
    QHash<QString, QStandardItem*> found;
    for (const SPlaceEntry& entry : entries) {
        byParent[entry.parentGuid].append({entry, nullptr});
        found.insert(entry.guid, nullptr);
    }
    // One pass finds items, destinations, the group and its parent; the first match wins. In a
    // plain drag the group texts in m_record may stem from an earlier replay, but nothing reads
    // the two group pointers before reset.
    WalkItemTree(m_model->invisibleRootItem(), [&](QStandardItem* item) {
        const QString guid = GetItemMapValue(item, ItemKey::kGuid);
        if (byParent.contains(guid) && !destinations.contains(guid)) destinations.insert(guid, item);
        auto entry = found.find(guid);
        if (entry != found.end() && !entry.value()) entry.value() = item;
        if (!m_groupItem && !m_record.groupGuid.isEmpty() && guid == m_record.groupGuid) m_groupItem = item;
        if (!m_groupParentItem && guid == m_record.parentGuid) m_groupParentItem = item;
        return true;
    }, kBreadthFirst);
    // Entries whose item or destination is not in the tree, or that would go into themselves, stay out.
    for (auto it = byParent.begin(); it != byParent.end(); ++it) {
        QStandardItem* destination = destinations.value(it.key());
        QList<PlannedMove>& moves = it.value();
        for (PlannedMove& move : moves) move.item = found.value(move.entry.guid);
        moves.erase(std::remove_if(moves.begin(), moves.end(),
                                   [&](const PlannedMove& move) {
                                       return !destination || !move.item || IsSelfOrAncestor(move.item, destination);
                                   }),
                    moves.end());
        // Ascending rows keep the recorded order. With A, B in the destination, X for row 1 and Y
        // for row 2, the tree becomes A, X, B and then A, X, Y, B; the reverse order would give A,
        // X, B, Y.
        std::sort(moves.begin(), moves.end(),
                  [](const PlannedMove& a, const PlannedMove& b) { return a.entry.row < b.entry.row; });
        // Source parents are noted for all entries before the first move, because after MoveItem
        // ParentOrRoot would return the destination.
        for (const PlannedMove& move : moves) {
            m_orderAndMembers.insert(ParentOrRoot(move.item));
            m_membership.insert(move.item);
        }
        if (destination && !moves.isEmpty()) m_orderAndParent.insert(destination);
    }
    for (auto it = byParent.cbegin(); it != byParent.cend(); ++it)
        for (const PlannedMove& move : it.value()) MoveItem(move.item, destinations.value(it.key()), move.entry.row);
}

void CCompTreeRecorder::dragByRecord(const DragRecord& record) {
    applyMovePlan(record);
    writeAndReset();
}

void CCompTreeRecorder::ungroupByRecord(const SGroupRecord& record) {
    if (!CurrentProjectGuid().isEmpty()) {
        // Set before applyMovePlan, whose walk looks for the group and its parent by this record.
        m_record = record;
        applyMovePlan(record.members);
        if (!record.groupGuid.isEmpty()) m_pendingGroups.insert(record.groupGuid);
        if (m_groupParentItem) m_orderAndMembers.insert(m_groupParentItem);
    }
    // The group item's row must go last: as the old parent of the members it can be in
    // m_orderAndMembers, and removeRow deletes it, so WriteTreeOrder would be handed a dangling
    // pointer.
    WriteTreeOrder(m_orderAndMembers, m_orderAndParent, m_membership);
    DeleteCompsWithSubProjects(m_pendingGroups);
    if (m_groupItem) ParentOrRoot(m_groupItem)->removeRow(m_groupItem->row());
    reset();
}

void CCompTreeRecorder::groupByRecord(const SGroupRecord& record) {
    m_record = record;
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (comps && m_model && !record.groupGuid.isEmpty()) {
        // The component has to be back before an item can be filled from it. If it is still not
        // found, no item is made and no member moves.
        comps->RecoverComps({record.groupGuid}, false);
        if (IComp* group = CompOf(record.groupGuid)) {
            QVariantMap map;
            FillCompItemMap(group, map);
            QStandardItem* root = m_model->invisibleRootItem();
            QStandardItem* groupItem = NewRecordItem(map);
            // Appended to the root first, so that the walk in applyMovePlan finds it as the
            // destination of the members.
            root->appendRow(groupItem);
            applyMovePlan(record.members);
            QStandardItem* parent = m_groupParentItem ? m_groupParentItem : root;
            if (record.row < parent->rowCount() && !IsSelfOrAncestor(groupItem, parent))
                MoveItem(groupItem, parent, record.row);
        }
    }
    writeAndReset();
}

void CCompTreeRecorder::removeCompItems(const QStringList& guids) {
    if (!m_model) return;
    QList<QStandardItem*> items;
    WalkItemTree(m_model->invisibleRootItem(), [&](QStandardItem* item) {
        if (item != m_model->invisibleRootItem() && guids.contains(GetItemMapValue(item, ItemKey::kGuid)))
            items.append(item);
        return true;
    }, kBreadthFirst);
    // An item inside another listed item goes with it.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](QStandardItem* item) {
                                   // For a listed group G with a listed member A, G is kept and A
                                   // dropped. The walk lists outer items first, so G already
                                   // stands in the kept front part when A is tested.
                                   for (QStandardItem* at = item->parent(); at; at = at->parent())
                                       if (items.contains(at)) return true;
                                   return false;
                               }),
                items.end());
    // Only outermost items are left, so the removals below delete none of these parents and the
    // pointers are still valid for WriteTreeOrder.
    for (QStandardItem* item : items) m_orderAndMembers.insert(ParentOrRoot(item));
    for (QStandardItem* item : items) {
        item->removeRows(0, item->rowCount());
        // The row is read anew for each item, since a removal shifts later siblings: of rows 1 and
        // 2, the second is at row 1 once the first is gone.
        ParentOrRoot(item)->removeRow(item->row());
    }
    writeAndReset();
}

void CCompTreeRecorder::restoreCompItems(const QStringList& guids) {
    if (!m_model) return;
    QMap<QString, QList<IComp*>> byParent;
    if (FindCompMgr())
        for (const QString& guid : guids)
            if (IComp* comp = CompOf(guid)) byParent[comp->GetDummyParent()].append(comp);
    // Receivers are collected first, so the tree does not grow during the walk. Erasing the entry
    // gives each parent GUID to the first matching item only.
    QList<QPair<QStandardItem*, QList<IComp*>>> receivers;
    WalkItemTree(m_model->invisibleRootItem(), [&](QStandardItem* item) {
        auto group = byParent.find(GetItemMapValue(item, ItemKey::kGuid));
        if (group != byParent.end()) {
            receivers.append({item, group.value()});
            byParent.erase(group);
        }
        return true;
    }, kBreadthFirst);
    for (auto& [parent, comps] : receivers) {
        std::sort(comps.begin(), comps.end(), [](IComp* a, IComp* b) { return StoredOrder(a) < StoredOrder(b); });
        for (IComp* comp : comps) AddCompItem(comp, parent);
    }
    // A listed member of a listed group may find no parent in the first walk and come in through
    // AddCompItem with the group. This second walk therefore marks the listed GUIDs wherever they
    // now lie.
    WalkItemTree(m_model->invisibleRootItem(), [&](QStandardItem* item) {
        if (item != m_model->invisibleRootItem() && guids.contains(GetItemMapValue(item, ItemKey::kGuid))) {
            m_orderAndParent.insert(ParentOrRoot(item));
            m_membership.insert(item);
        }
        return true;
    }, kBreadthFirst);
    writeAndReset();
}

void CCompTreeRecorder::writeAndReset() {
    WriteTreeOrder(m_orderAndMembers, m_orderAndParent, m_membership);
    reset();
}

// The group pointers must return to null, because applyMovePlan fills them only while they are
// null.
void CCompTreeRecorder::reset() {
    m_groupItem = nullptr;
    m_groupParentItem = nullptr;
    m_record.members.clear();
    m_pendingGroups.clear();
    m_orderAndMembers.clear();
    m_orderAndParent.clear();
    m_membership.clear();
}

}  // namespace Terrix
