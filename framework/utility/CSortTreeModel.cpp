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

void CSortTreeModel::sortTree() { sort(0, Qt::AscendingOrder); }

bool CSortTreeModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QString a = left.data(CTreeModel::TitleRole).toMap().value(m_sortKey).toString();
    const QString b = right.data(CTreeModel::TitleRole).toMap().value(m_sortKey).toString();
    return a < b;
}

}  // namespace NWUTILITY
