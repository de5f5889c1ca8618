/*
 * Carries a scene selection into a tree: GUIDs become items through the GUID index, the items are
 * sorted, the first is scrolled to and their rows are selected. Scrolling expands the ancestors by
 * signal, counts the rows above the target by asking the QML view which rows are open, and hands
 * the view that count after a delay. The other direction reads the scene selection as one
 * component or one group, and widens components to their groups before a transform is recorded.
 */
#include "plugins/editor/comptree/TreeSelection.h"

#include <QItemSelectionModel>
#include <QQuickItem>
#include <QQuickWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVector>

#include <algorithm>
#include <functional>

#include <QApplication>

#include "framework/utility/CTreeModel.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemGuidIndex.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

namespace {

constexpr int kPositionDelayMs = 64;

bool IsTileComp(const QString& guid) {
    QORA::UNIGINE::IComp* comp = CompOf(guid);
    return comp && comp->IsTileKind();
}

bool ViewHasExpanded(QQuickItem* view, const QModelIndex& index) {
    QVariant expanded;
    // If the call into the QML view fails, the variant stays invalid and the row counts as
    // collapsed.
    QMetaObject::invokeMethod(view, "hasExpand", Q_RETURN_ARG(QVariant, expanded),
                              Q_ARG(QVariant, QVariant::fromValue(index)));
    return expanded.toBool();
}

// The rows from the top level down to the item.
QVector<int> RowPath(QStandardItem* item) {
    // An item at row 2 under the top-level row 0 gives {0, 2}; the path's length is the item's
    // depth.
    QVector<int> rows;
    for (QStandardItem* at = item; at; at = at->parent()) rows.prepend(at->row());
    return rows;
}

// The items in the order a breadth-first walk meets them: shallower first, then by rows.
void SortBreadthFirst(QList<QStandardItem*>& items) {
    QVector<QPair<QVector<int>, QStandardItem*>> keyed;
    keyed.reserve(items.size());
    for (QStandardItem* item : items) keyed.append({RowPath(item), item});
    // Depth decides first: {5} comes before {0, 2} although 0 is less than 5. At equal depth the
    // paths compare row by row, so {0, 2} comes before {1, 0}.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first.size() != b.first.size() ? a.first.size() < b.first.size() : a.first < b.first;
    });
    for (int i = 0; i < keyed.size(); ++i) items[i] = keyed[i].second;
}

// The group head and all members when the component belongs to a group, else the component.
QStringList GroupGuids(QORA::UNIGINE::ICompMgr* comps, const QString& guid) {
    QStringList guids;
    comps->ForEachComp(guid, [&guids](QORA::UNIGINE::IComp* comp) { guids.append(comp->GetGuid()); });
    return guids;
}

}  // namespace

bool ContainsTileComp(const GuidSet& guids) {
    for (const std::wstring& guid : guids)
        if (IsTileComp(QString::fromStdWString(guid))) return true;
    return false;
}

bool ListContainsTileComp(const QStringList& guids) {
    for (const QString& guid : guids)
        if (IsTileComp(guid)) return true;
    return false;
}

void SelectItemsByGuid(QStandardItemModel* model, QItemSelectionModel* selModel, const GuidSet& guids,
                       bool isCompTree) {
    if (!model || !selModel) return;
    ItemGuidIndex* byGuid = ItemGuidIndex::Of(model);
    QList<QStandardItem*> items;
    for (const std::wstring& guid : guids) items += byGuid->Items(QString::fromStdWString(guid));
    if (items.isEmpty()) return;
    SortBreadthFirst(items);
    QItemSelection selection;
    for (QStandardItem* item : items) {
        const QModelIndex index = item->index();
        selection.select(index, index);
    }
    // After the sort the first item is the shallowest and uppermost match.
    ScrollToItem(model, items.first()->index(), isCompTree);
    // Select adds these rows to the present selection; a caller that wants only them must clear it
    // first.
    selModel->select(selection, QItemSelectionModel::Select);
}

QQuickItem* FindTreeView(bool isCompTree) {
    const QString name = QString::fromLatin1(isCompTree ? "compTreeView" : "gisTreeView");
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* frame = qobject_cast<QQuickWidget*>(widget);
        QQuickItem* root = frame ? frame->rootObject() : nullptr;
        if (QQuickItem* view = root ? root->findChild<QQuickItem*>(name) : nullptr) return view;
    }
    return nullptr;
}

// Counts each row passed before the target and enters only rows the view reports as expanded. With
// A expanded over A1 and A2, followed by B, the count for B is 3; with A collapsed it is 1. A
// target below a collapsed row is not met, and the result is then the number of all shown rows.
int VisibleRowsAbove(QStandardItemModel* model, const QModelIndex& index, QQuickItem* view) {
    QStandardItem* target = model->itemFromIndex(index);
    int count = 0;
    bool found = false;
    std::function<void(QStandardItem*)> visit = [&](QStandardItem* parent) {
        for (int row = 0; row < parent->rowCount() && !found; ++row) {
            QStandardItem* child = parent->child(row);
            if (child == target) {
                found = true;
                return;
            }
            ++count;
            if (child->hasChildren() && ViewHasExpanded(view, child->index())) visit(child);
        }
    };
    visit(model->invisibleRootItem());
    return count;
}

void ScrollViewToItem(QStandardItemModel* model, const QModelIndex& index, QQuickItem* view) {
    if (!model || !index.isValid()) return;
    QList<QModelIndex> ancestors;
    // Prepending puts the top-level ancestor first, so each row is expanded after its parent.
    for (QModelIndex at = index.parent(); at.isValid(); at = at.parent()) ancestors.prepend(at);
    if (auto* tree = qobject_cast<NWUTILITY::CTreeModel*>(model))
        for (const QModelIndex& ancestor : ancestors) emit tree->expand(ancestor);
    if (!view) return;
    // Counted after the expand signals, because a target below a collapsed ancestor would not be
    // reached.
    const int rows = VisibleRowsAbove(model, index, view);
    // The view can be destroyed before the timer fires; the guard is null by then and the call is
    // skipped.
    QPointer<QQuickItem> guarded(view);
    QTimer::singleShot(kPositionDelayMs, [guarded, rows] {
        if (guarded) QMetaObject::invokeMethod(guarded, "postionByListView", Q_ARG(QVariant, QVariant(rows)));
    });
}

void ScrollToItem(QStandardItemModel* model, const QModelIndex& index, bool isCompTree) {
    ScrollViewToItem(model, index, FindTreeView(isCompTree));
}

bool GetSelectedSingleComp(QString& guid) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const auto& selectedGuids = EditorLinks().selectedGuids;
    if (!comps || !selectedGuids) return false;
    const GuidSet selected = selectedGuids();
    if (selected.empty()) return false;
    const QString first = QString::fromStdWString(*selected.begin());
    // A single GUID is returned as it is, even when its component belongs to a group.
    if (selected.size() == 1) {
        guid = first;
        return true;
    }
    QORA::UNIGINE::IComp* comp = comps->GetComp(first);
    if (!comp) return false;
    // Counts are compared: for a group of a head and three members, four selected GUIDs give the
    // group's id and three give false.
    if (GroupGuids(comps, first).size() != static_cast<int>(selected.size())) return false;
    guid = comp->GetGroupId();
    return true;
}

void RecordTransformOfComps(const QStringList& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    const auto& endTransform = EditorLinks().endTransform;
    if (!comps || !endTransform) return;
    QStringList result;
    for (const QString& guid : guids) {
        QORA::UNIGINE::IComp* comp = comps->GetComp(guid);
        // The list check also skips members whose group an earlier GUID has already expanded.
        if (!comp || result.contains(guid)) continue;
        const QString groupId = comp->GetGroupId();
        if (groupId.isEmpty()) {
            result.append(guid);
            continue;
        }
        result.append(GroupGuids(comps, groupId));
        result.append(groupId);
    }
    // The set drops GUIDs that the list holds twice, for instance a group id that GroupGuids has
    // already delivered.
    GuidSet set;
    for (const QString& guid : result) set.insert(guid.toStdWString());
    endTransform(set);
}

}  // namespace Terrix
