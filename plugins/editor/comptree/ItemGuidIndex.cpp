/*
 * Keeps a hash from record GUIDs to tree items in step with a model by listening to the model's
 * own signals. Inserted and removed rows are applied at once, subtree by subtree, while a change
 * that cannot be followed just sets the stale flag. The next look-up then walks the tree from the
 * invisible root and clears the flag. While it is set, the row and record handlers return early,
 * since that walk reads everything anyway.
 */
#include "plugins/editor/comptree/ItemGuidIndex.h"

#include <QStandardItemModel>
#include <QVector>

#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/ItemMap.h"

namespace Terrix {

ItemGuidIndex* ItemGuidIndex::Of(QStandardItemModel* model) {
    if (!model) return nullptr;
    // The index is found by its type among the model's direct children, so repeated calls share
    // one index, and it is destroyed with the model.
    if (auto* index = model->findChild<ItemGuidIndex*>(QString(), Qt::FindDirectChildrenOnly)) return index;
    return new ItemGuidIndex(model);
}

ItemGuidIndex::ItemGuidIndex(QStandardItemModel* model) : QObject(model), m_model(model) {
    connect(model, &QAbstractItemModel::rowsInserted, this, &ItemGuidIndex::AddRows);
    // Removal is followed before it happens, because the GUIDs must still be read from the items
    // of the going subtree.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &ItemGuidIndex::RemoveRows);
    connect(model, &QAbstractItemModel::dataChanged, this, &ItemGuidIndex::RecordsChanged);
    // A reset, a sort, an item replaced in place (a layout change) or a column of items
    // added or removed: read again.
    connect(model, &QAbstractItemModel::modelReset, this, &ItemGuidIndex::Forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ItemGuidIndex::MarkStale);
    connect(model, &QAbstractItemModel::columnsInserted, this, &ItemGuidIndex::MarkStale);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &ItemGuidIndex::MarkStale);
}

void ItemGuidIndex::Refresh() {
    if (!m_stale) return;
    m_items.clear();
    m_stale = false;
    QStandardItem* root = m_model->invisibleRootItem();
    for (int row = 0; row < root->rowCount(); ++row) AddSubtree(root->child(row));
}

void ItemGuidIndex::Forget() {
    // Clearing at once keeps no pointers to items that a reset has deleted. MarkStale leaves the
    // old entries in place, and Refresh clears them before a look-up reads them.
    m_items.clear();
    m_stale = true;
}

void ItemGuidIndex::Adopt(const QHash<QString, QStandardItem*>& items) {
    // Call this after the rows are in the model: with the flag cleared, their insertion would file
    // each item a second time.
    m_items = QMultiHash<QString, QStandardItem*>(items);
    m_stale = false;
}

QList<QStandardItem*> ItemGuidIndex::Items(const QString& guid) {
    Refresh();
    return m_items.values(guid);
}

QStandardItem* ItemGuidIndex::ReachedItem(const QModelIndex& index) const {
    // One step outside column 0 anywhere on the path puts the index beyond the walk, as AddSubtree
    // follows column 0 alone.
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        if (at.column() != 0) return nullptr;
    return index.isValid() ? m_model->itemFromIndex(index) : m_model->invisibleRootItem();
}

void ItemGuidIndex::AddRows(const QModelIndex& parent, int first, int last) {
    QStandardItem* item = m_stale ? nullptr : ReachedItem(parent);
    if (!item) return;
    for (int row = first; row <= last; ++row) AddSubtree(item->child(row));
}

void ItemGuidIndex::RemoveRows(const QModelIndex& parent, int first, int last) {
    QStandardItem* item = m_stale ? nullptr : ReachedItem(parent);
    if (!item) return;
    for (int row = first; row <= last; ++row) RemoveSubtree(item->child(row));
}

void ItemGuidIndex::RecordsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                   const QVector<int>& roles) {
    // An empty role list means that any role may have changed, so it must be checked too.
    if (m_stale || topLeft.column() != 0 || (!roles.isEmpty() && !roles.contains(kItemRecordRole))) return;
    QStandardItem* parent = ReachedItem(topLeft.parent());
    if (!parent) return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        // An empty slot is an item deleted or taken out in place; a GUID not indexed for
        // the item is one that changed, and its old GUID is not known any more.
        QStandardItem* item = parent->child(row);
        if (!item || !m_items.contains(GetItemMapValue(item, ItemKey::kGuid), item)) return MarkStale();
    }
}

void ItemGuidIndex::AddSubtree(QStandardItem* item) {
    if (!item) return;
    m_items.insert(GetItemMapValue(item, ItemKey::kGuid), item);
    for (int row = 0; row < item->rowCount(); ++row) AddSubtree(item->child(row));
}

void ItemGuidIndex::RemoveSubtree(QStandardItem* item) {
    if (!item) return;
    // Removes the pair of GUID and item, so another item with the same GUID stays indexed.
    m_items.remove(GetItemMapValue(item, ItemKey::kGuid), item);
    for (int row = 0; row < item->rowCount(); ++row) RemoveSubtree(item->child(row));
}

void ItemGuidIndex::MarkStale() { m_stale = true; }

}  // namespace Terrix
