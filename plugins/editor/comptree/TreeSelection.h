#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <set>
#include <string>

class QItemSelectionModel;
class QQuickItem;
class QStandardItemModel;

// Mirrors a scene selection in the trees and brings the first selected row into view.
namespace Terrix {

using GuidSet = std::set<std::wstring>;

// Whether one of the GUIDs names an existing tile-kind component.
bool ContainsTileComp(const GuidSet& guids);
bool ListContainsTileComp(const QStringList& guids);
void SelectItemsByGuid(QStandardItemModel* model, QItemSelectionModel* selModel, const GuidSet& guids,
                       bool isCompTree);
// Expands the ancestors and scrolls the editor's QML tree view ("compTreeView" or "gisTreeView") to the row.
void ScrollToItem(QStandardItemModel* model, const QModelIndex& index, bool isCompTree);
// The same on a given view; without one only the ancestors are expanded.
void ScrollViewToItem(QStandardItemModel* model, const QModelIndex& index, QQuickItem* view);
// The rows the view shows above the index, asking the view which rows are expanded.
int VisibleRowsAbove(QStandardItemModel* model, const QModelIndex& index, QQuickItem* view);
// The editor's tree view of that name in the edit frame (a QQuickWidget); null without one.
QQuickItem* FindTreeView(bool isCompTree);
// The scene selection as one component or one whole group (then the group's id); false otherwise.
bool GetSelectedSingleComp(QString& guid);
// One transform undo record of the components, groups expanded to all their members.
void RecordTransformOfComps(const QStringList& guids);

}  // namespace Terrix
