// Grouping the selected items of the component tree into a new folder, and splitting a group.
#include <QItemSelectionModel>
#include <QStandardItemModel>

#include "plugins/editor/comptree/CCompTreeEditor.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TreeEditHelpers.h"
#include "plugins/editor/comptree/UndoMementos.h"
#include "plugins/editor/comptree/WriteTreeOrder.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

namespace {

// The folder component of a new group, named after its first member; null without project or manager.
QORA::UNIGINE::IComp* MakeGroupFolder(QList<QStandardItem*>& members, QString& name) {
    const QString projGuid = CurrentProjectGuid();
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (projGuid.isEmpty() || !comps) return nullptr;
    bool hadSubProjects = false;
    // The list belongs to the caller, so members dropped here are also missing from the items that
    // are grouped afterwards.
    RemoveUnmovable(members, hadSubProjects);
    if (hadSubProjects)
        if (const auto& notice = EditorLinks().notice)
            notice(QStringLiteral("组合构件"), QStringLiteral("不允许组合拥有子工程的构件"));
    if (members.isEmpty()) return nullptr;
    QORA::UNIGINE::IComp* folder = comps->CreateFolderComp(projGuid, false);
    if (!folder) return nullptr;
    // A first member called "Wall" gives "组合_Wall". The list must not be empty here, which the
    // check above ensures.
    name = QStringLiteral("组合_%1").arg(GetItemMapValue(members.first(), ItemKey::kName));
    folder->SetName(name, true);
    return folder;
}

}  // namespace

void CCompTreeEditor::groupSelections() {
    const Operation operation(m_busy);
    if (!operation.started() || !m_model || !m_selModel) return;
    captureSelection();
    const bool fromOtherTree = m_selModel->model() != m_model;
    QString name;
    // The folder is made from the selecting tree's own list, because filtering has to precede the
    // mapping into this model.
    QORA::UNIGINE::IComp* folder = MakeGroupFolder(fromOtherTree ? m_otherItems : m_items, name);
    if (fromOtherTree) mapOtherSelection();
    m_groupRecord.members.clear();
    captureDragPlaces();
    m_groupRecord.parentGuid.clear();
    for (QStandardItem* item : m_items) {
        // Old parents are noted before the move; afterwards ParentOrRoot would return the new
        // group, and the folders that lost members would not be rewritten.
        m_orderAndMembers.insert(ParentOrRoot(item));
        m_membership.insert(item);
    }
    if (m_items.isEmpty()) {
        reset();
        return;
    }
    QVariantMap map;
    FillPlainItemMap(folder ? folder->GetGuid() : QString(), name, NodeType::kFolder, map);
    QStandardItem* group = NewRecordItem(map);
    // The group lands at the end of the top level, whichever folders its members came from.
    m_model->invisibleRootItem()->appendRow(group);
    AppendInTreeOrder(m_model, m_items, group);
    m_groupRecord.groupGuid = GetItemMapValue(group, ItemKey::kGuid);
    m_groupRecord.row = group->row();
    m_orderAndMembers.insert(group);
    m_orderAndParent.insert(group);
    WriteTreeOrder(m_orderAndMembers, m_orderAndParent, m_membership);
    // Tested first because PushMemento would destroy the step at once without the link.
    if (EditorLinks().pushMemento) PushMemento(new CGroupMemento(m_groupRecord));
    m_selModel->clear();
    reset();
}

void CCompTreeEditor::groupSplitSelections() {
    const Operation operation(m_busy);
    if (!operation.started() || !m_model || !m_selModel) return;
    captureSelection();
    const bool fromOtherTree = m_selModel->model() != m_model;
    QList<QStandardItem*>& list = fromOtherTree ? m_otherItems : m_items;
    // Exactly one selected item can be split. Any other selection leaves group null, and the list
    // is emptied below.
    QStandardItem* group = list.size() == 1 ? list.first() : nullptr;
    if (group && GetItemMapValue(group, ItemKey::kNodeType) != NodeType::kSimplifyMode &&
        IsOuterGroupHead(CompOf(GetItemMapValue(group, ItemKey::kGuid)))) {
        (fromOtherTree ? m_otherCurrentItem : m_currentItem) = group;
        // Only direct children are added, so nested folders move out whole with their contents.
        for (int row = 0; row < group->rowCount(); ++row) list.append(group->child(row));
    } else {
        list.clear();
    }
    if (fromOtherTree) mapOtherSelection();
    // m_currentItem doubles as the sign that a group to split was found.
    if (!m_currentItem) {
        reset();
        return;
    }
    group = m_currentItem;
    pushSplitRecord();
    QStandardItem* parent = ParentOrRoot(group);
    for (QStandardItem* item : m_items) m_membership.insert(item);
    m_orderAndParent.insert(parent);
    m_orderAndMembers.insert(group);
    m_pendingDelete.insert(GetItemMapValue(group, ItemKey::kGuid));
    const int row = group->row();
    QList<QList<QStandardItem*>> taken;
    // row() is read anew for each item, since every row taken out shifts those behind it. If
    // m_items holds the group at row 3 followed by A and B, they go back at rows 3, 4 and 5, and
    // removing the group at the end leaves A at 3 and B at 4.
    for (QStandardItem* item : m_items) taken.append(ParentOrRoot(item)->takeRow(item->row()));
    for (int n = 0; n < taken.size(); ++n) parent->insertRow(row + n, taken[n]);
    WriteTreeOrder(m_orderAndMembers, m_orderAndParent, m_membership);
    // Comes before the deletion because deep walks follow a folder's member list and could
    // otherwise reach the members just moved out.
    ClearChildrenParam(m_pendingDelete);
    DeleteCompsWithSubProjects(m_pendingDelete);
    parent->removeRow(group->row());
    m_selModel->clear();
    reset();
}

}  // namespace Terrix
