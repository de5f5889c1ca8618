#pragma once

#include <QHash>
#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVariant>

class QStandardItem;

namespace NWUTILITY {

class CTreeModel;

// Sorts a CTreeModel by one key of its item maps and forwards the tree
// operations to it; with any other source model they do nothing.
class CSortTreeModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit CSortTreeModel(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

    Q_INVOKABLE void expandAll();
    Q_INVOKABLE void collapseAll();
    Q_INVOKABLE QVariant search(QString str);
    Q_INVOKABLE void freshModel();

    // Sets the sort key here and the search key of the source.
    void setSearchKey(const QString& key);
    void showTree(QStandardItem* item);
    // Sorts column 0 ascending by the sort key.
    void sortTree();

signals:
    void expand(QModelIndex index);
    void collapse(QModelIndex index);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    CTreeModel* tree() const;
    // The sort key of a source row; read once a row while sortTree() sorts.
    QString sortKeyOf(const QModelIndex& index) const;

    QString m_sortKey;
    bool m_sorting = false;
    mutable QHash<QModelIndex, QString> m_sortKeys;
};

}  // namespace NWUTILITY
