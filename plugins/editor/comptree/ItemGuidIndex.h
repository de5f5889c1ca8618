#pragma once

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QString>
#include <QVector>

class QModelIndex;
class QStandardItem;
class QStandardItemModel;

namespace Terrix {

// The items of a tree model by the GUID of their record, for the items the
// breadth-first walk reaches (the first column below the root). Rows inserted
// or removed and records changed keep it up to date; a change it cannot follow
// (a reset, a layout change, an item deleted or replaced in place, a record
// whose GUID changed) has it read the whole tree again on the next look-up.
class ItemGuidIndex : public QObject {
    Q_OBJECT

public:
    // The model's index, made on the first call as a child of the model.
    static ItemGuidIndex* Of(QStandardItemModel* model);

    // Reads the whole tree again when a change was not followed.
    void Refresh();
    // Drops what it holds and follows no change until the next look-up or adoption.
    void Forget();
    // Holds the items of a tree built apart and then added to the empty model, by GUID.
    void Adopt(const QHash<QString, QStandardItem*>& items);
    // The items whose record holds the GUID, in no particular order.
    QList<QStandardItem*> Items(const QString& guid);

private:
    explicit ItemGuidIndex(QStandardItemModel* model);

    // The item at a valid index, or the root; null when the walk does not reach the index.
    QStandardItem* ReachedItem(const QModelIndex& index) const;
    void AddRows(const QModelIndex& parent, int first, int last);
    void RemoveRows(const QModelIndex& parent, int first, int last);
    void RecordsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles);
    void AddSubtree(QStandardItem* item);
    void RemoveSubtree(QStandardItem* item);
    void MarkStale();

    QStandardItemModel* m_model;
    QMultiHash<QString, QStandardItem*> m_items;
    bool m_stale = true;
};

}  // namespace Terrix
