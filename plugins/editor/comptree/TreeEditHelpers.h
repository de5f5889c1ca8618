#pragma once

#include <QList>
#include <QModelIndex>
#include <QModelIndexList>
#include <QSet>
#include <QString>

class QStandardItem;
class QStandardItemModel;

// The steps that the tree edits share: type changes, deletions with sub-projects and the item filters.
namespace Terrix {

// Gives a component another type; a folder may become or stop being a group, and the user
// is asked whether sub-projects that lose their meaning go.
void ApplyCompType(const QString& guid, const QString& type);
void DeleteCompsWithSubProjects(const QSet<QString>& guids);
void ClearChildrenParam(const QSet<QString>& guids);
// The item's parent, or the model's root item for a top-level item.
QStandardItem* ParentOrRoot(QStandardItem* item);
// The index and its ancestors, nearest first; empty for an invalid index.
QModelIndexList AncestorChain(const QModelIndex& index);
// The indexes without an ancestor in the list, in list order.
QModelIndexList TopMostIndexes(const QModelIndexList& indexes);
void RemoveProjectAndBimItems(QList<QStandardItem*>& items);
// Sets the flag when an item went because of sub-projects.
void RemoveUnmovable(QList<QStandardItem*>& items, bool& hadSubProjects);
// Moves the items, in breadth-first tree order, to the end of the folder's children.
void AppendInTreeOrder(QStandardItemModel* model, const QList<QStandardItem*>& items, QStandardItem* folder);
// Moves the items, in breadth-first tree order, right after the target.
void InsertInTreeOrderAfter(QStandardItemModel* model, const QList<QStandardItem*>& items, QStandardItem* target);
bool IsProtectedFromDrop(QStandardItem* item, const QModelIndexList& targetChain, bool& hadSubProjects);

}  // namespace Terrix
