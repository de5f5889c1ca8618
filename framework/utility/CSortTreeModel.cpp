/*
 * Sorts a tree by the text under one key of each item's title map and passes tree operations on to
 * the source model. During sortTree, lessThan gets its texts through a cache in sortKeyOf, because
 * a sort compares the same row many times.
 */
#include "framework/utility/CSortTreeModel.h"

#include "framework/utility/CTreeModel.h"

namespace NWUTILITY {

CTreeModel* CSortTreeModel::tree() const { return qobject_cast<CTreeModel*>(sourceModel()); }

void CSortTreeModel::expandAll() {
    if (CTreeModel* source = tree()) source->expandAll();
}

void CSortTreeModel::collapseAll() {
    if (CTreeModel* source = tree()) source->collapseAll();
}

QVariant CSortTreeModel::search(QString str) {
    CTreeModel* source = tree();
    return source ? source->search(str) : QVariant();
}

void CSortTreeModel::freshModel() {
    if (CTreeModel* source = tree()) source->freshModel();
}

void CSortTreeModel::setSearchKey(const QString& key) {
    m_sortKey = key;
    if (CTreeModel* source = tree()) source->setSearchKey(key);
}

void CSortTreeModel::showTree(QStandardItem* item) {
    if (CTreeModel* source = tree()) source->showTree(item);
}

void CSortTreeModel::sortTree() {
    m_sorting = true;
    sort(0, Qt::AscendingOrder);
    m_sorting = false;
    // Cached indexes and texts would go stale once the source changes, so they last for one sort
    // only.
    m_sortKeys.clear();
}

QString CSortTreeModel::sortKeyOf(const QModelIndex& index) const {
    // A map without the key gives an empty text, which sorts before the others.
    if (!m_sorting) return index.data(CTreeModel::TitleRole).toMap().value(m_sortKey).toString();
    auto found = m_sortKeys.constFind(index);
    if (found == m_sortKeys.constEnd())
        found = m_sortKeys.insert(index, index.data(CTreeModel::TitleRole).toMap().value(m_sortKey).toString());
    return *found;
}

bool CSortTreeModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return sortKeyOf(left) < sortKeyOf(right);
}

}  // namespace NWUTILITY
