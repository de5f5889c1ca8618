/*
 * Supports edits of the component tree: changing a component's type with its effects on groups,
 * deleting components with their sub-projects, and filtering and moving items. The component
 * functions work by GUID on the component data, the others on Qt items, and neither side updates
 * the other here. A move filters its items first and then takes their rows out of the model and
 * puts them back elsewhere. The hadSubProjects flags are set to true but never reset, so callers
 * must start them at false.
 */
#include "plugins/editor/comptree/TreeEditHelpers.h"

#include <QStandardItemModel>
#include <QStringList>

#include <algorithm>

#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/WalkItemTree.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

namespace {

const QString kDeleteSubProjectsTitle = QStringLiteral("删除子工程");

bool Ask(const QString& text) {
    const auto& question = EditorLinks().question;
    // Without a question handler the answer is no, so no sub-project is deleted unasked.
    return question && question(kDeleteSubProjectsTitle, text);
}

QString KindOf(QStandardItem* item) { return GetItemMapValue(item, ItemKey::kNodeType); }

bool IsProjectOrBimKind(const QString& kind) {
    return kind == NodeType::kVxmProj || kind == NodeType::kBimProj || kind == NodeType::kBimMode;
}

// Simplified-mode items count as fixed for moves and drops, yet RemoveProjectAndBimItems keeps
// them.
bool IsFixedKind(const QString& kind) { return IsProjectOrBimKind(kind) || kind == NodeType::kSimplifyMode; }

}  // namespace

void ApplyCompType(const QString& guid, const QString& type) {
    QORA::UNIGINE::IComp* comp = CompOf(guid);
    if (!comp) return;
    // Read before SetType, because the old group state cannot be told afterwards. Only a change of
    // that state has effects below: a group that stays a group keeps its ids and sub-projects.
    const bool wasGroup = IsOuterGroupHead(comp);
    comp->SetType(type, true);
    if (comp->IsSimplifyMode() || !comp->IsFolder()) return;
    const bool isGroup = IsOuterGroupHead(comp);
    if (wasGroup && !isGroup) {
        ClearGroupIdDeep(guid);
        // A dissolved group may own a sub-project itself, so just that one is asked about and
        // closed.
        if (!comp->GetSubProjGuid().isEmpty() && Ask(QStringLiteral("该组合有子工程，是否删除子工程？")))
            CloseSubProject(guid, true, true);
    } else if (!wasGroup && isGroup) {
        // The group's own GUID becomes the group id. Sub-projects that the members had before are
        // then offered for deletion.
        SetGroupIdDeep(guid, guid);
        if (HasSubProjects(guid) && Ask(QStringLiteral("该组合的子构件有子工程，是否删除子工程？")))
            DeleteSubProjectsDeep(guid);
    }
}

void DeleteCompsWithSubProjects(const QSet<QString>& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (CurrentProjectGuid().isEmpty() || !comps) return;
    QStringList collected;
    // Members are collected and their sub-projects closed while the components still exist, as the
    // member lists are read from them. DeleteComps then gets the original GUIDs, not the collected
    // ones.
    for (const QString& guid : guids) CollectCompWithChildren(guid, collected);
    for (const QString& guid : collected) CloseSubProject(guid, false, true);
    comps->DeleteComps(guids.values(), true);
}

void ClearChildrenParam(const QSet<QString>& guids) {
    // The folder itself stays, but with its member list emptied it no longer leads to its former
    // members.
    for (const QString& guid : guids)
        if (QORA::UNIGINE::IComp* comp = CompOf(guid)) comp->SetParam(CompParam::kChildren, QString(), true);
}

QStandardItem* ParentOrRoot(QStandardItem* item) {
    QStandardItem* parent = item->parent();
    // Qt gives a top-level item no parent, so the root stands in. The item must belong to a model.
    return parent ? parent : item->model()->invisibleRootItem();
}

QModelIndexList AncestorChain(const QModelIndex& index) {
    QModelIndexList chain;
    // The chain runs from the index itself up to its top-level ancestor; the invisible root has an
    // invalid index and ends it.
    for (QModelIndex at = index; at.isValid(); at = at.parent()) chain.append(at);
    return chain;
}

QModelIndexList TopMostIndexes(const QModelIndexList& indexes) {
    QModelIndexList top;
    for (const QModelIndex& index : indexes) {
        bool selectedAncestor = false;
        // For a folder A holding B, which holds C, the list A and C gives just A: C climbs to B,
        // then finds A listed. Moving A carries C along.
        for (QModelIndex at = index.parent(); at.isValid() && !selectedAncestor; at = at.parent())
            selectedAncestor = indexes.contains(at);
        if (!selectedAncestor) top.append(index);
    }
    return top;
}

void RemoveProjectAndBimItems(QList<QStandardItem*>& items) {
    items.erase(std::remove_if(items.begin(), items.end(),
                               [](QStandardItem* item) { return item && IsProjectOrBimKind(KindOf(item)); }),
                items.end());
}

void RemoveUnmovable(QList<QStandardItem*>& items, bool& hadSubProjects) {
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](QStandardItem* item) {
                                   // Null entries are kept, so callers still have to expect them.
                                   if (!item) return false;
                                   if (IsFixedKind(KindOf(item))) return true;
                                   // The flag reports items dropped for their sub-projects; those
                                   // dropped above for their kind do not set it.
                                   if (!HasSubProjects(GetItemMapValue(item, ItemKey::kGuid))) return false;
                                   hadSubProjects = true;
                                   return true;
                               }),
                items.end());
}

namespace {

QList<QStandardItem*> InTreeOrder(QStandardItemModel* model, const QList<QStandardItem*>& items) {
    QList<QStandardItem*> ordered;
    // The order is level by level: with top rows A and B and a child A1 under A, it is A, B, A1.
    // Items not found in the tree are left out.
    WalkItemTree(model->invisibleRootItem(), [&](QStandardItem* item) {
        if (items.contains(item)) ordered.append(item);
        return true;
    }, kBreadthFirst);
    return ordered;
}

// takeRow detaches the row without deleting it, so the caller must put it back into a model or
// delete it.
QList<QStandardItem*> TakeItem(QStandardItem* item) { return ParentOrRoot(item)->takeRow(item->row()); }

}  // namespace

void AppendInTreeOrder(QStandardItemModel* model, const QList<QStandardItem*>& items, QStandardItem* folder) {
    // The order is worked out in full before the first row is taken. The folder must be neither
    // one of the items nor below one.
    for (QStandardItem* item : InTreeOrder(model, items)) folder->appendRow(TakeItem(item));
}

void InsertInTreeOrderAfter(QStandardItemModel* model, const QList<QStandardItem*>& items, QStandardItem* target) {
    const QList<QStandardItem*> ordered = InTreeOrder(model, items);
    // Each row goes directly below the target, so the last is placed first: C, B, then A gives
    // target, A, B, C.
    for (auto it = ordered.crbegin(); it != ordered.crend(); ++it) {
        QList<QStandardItem*> taken = TakeItem(*it);
        // The target's row is read after the take, which may have shifted it: with the target at
        // row 3 and an item taken from row 1, the target is now at 2 and the item goes to 3.
        ParentOrRoot(target)->insertRow(target->row() + 1, taken);
    }
}

bool IsProtectedFromDrop(QStandardItem* item, const QModelIndexList& targetChain, bool& hadSubProjects) {
    // The chain holds the drop target and its ancestors; moving one of them would put an item
    // inside its own subtree.
    if (targetChain.contains(item->index()) || IsFixedKind(KindOf(item))) return true;
    if (!HasSubProjects(GetItemMapValue(item, ItemKey::kGuid))) return false;
    hadSubProjects = true;
    return true;
}

}  // namespace Terrix
