/*
 * Writes the tree's present layout back into the components: row numbers, child lists, parents and
 * group ids. The first two sets name parents whose children are written, without or with the
 * children's parent link; the third names items whose group id is set from their place in the
 * tree. Membership comes last, so its group ids are written after those that go with the member
 * lists.
 */
#include "plugins/editor/comptree/WriteTreeOrder.h"

#include <QStandardItem>
#include <QStringList>

#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/GroupFunctions.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/core/web/WebLookups.h"
#include "plugins/engine/api/IComp.h"

namespace Terrix {

using QORA::UNIGINE::IComp;

namespace {

// Writes each child's row, and its dummy parent when asked; the member list of the children's components.
QStringList WriteChildRows(QStandardItem* parent, bool writeParent) {
    const QString parentGuid = GetItemMapValue(parent, ItemKey::kGuid);
    QStringList members;
    for (int row = 0; row < parent->rowCount(); ++row) {
        QStandardItem* child = parent->child(row);
        IComp* comp = CompOf(GetItemMapValue(child, ItemKey::kGuid));
        // A child without a component still uses up its row: with none at row 1, its neighbours
        // get orders 0 and 2.
        if (!comp) continue;
        comp->SetParam(CompParam::kUiOrder, QString::number(row), true);
        if (writeParent) comp->SetDummyParent(parentGuid, true);
        members.append(comp->GetGuid());
    }
    return members;
}

void WriteOrderAndMembers(QStandardItem* parent) {
    IComp* comp = CompOf(GetItemMapValue(parent, ItemKey::kGuid));
    const QStringList members = WriteChildRows(parent, false);
    // The children's rows are already written here, so a parent without a component still gets its
    // children ordered.
    if (!comp) return;
    comp->SetParam(CompParam::kChildren, members.join(QLatin1Char(',')), true);
    comp->SetParam(CompParam::kUiOrder, QString::number(parent->row()), true);
    const QString groupId = comp->GetGroupId();
    if (groupId.isEmpty())
        ClearGroupIdDeep(comp->GetGuid());
    else
        SetGroupIdDeep(groupId, groupId);
}

void WriteOrderAndParent(QStandardItem* parent) {
    IComp* comp = CompOf(GetItemMapValue(parent, ItemKey::kGuid));
    const QStringList members = WriteChildRows(parent, true);
    if (comp) comp->SetParam(CompParam::kChildren, members.join(QLatin1Char(',')), true);
}

// The group is derived from the item's place in the tree, not from the id stored in its component.
void WriteMembership(QStandardItem* item) {
    if (GetItemMapValue(item, ItemKey::kNodeType) == NodeType::kSimplifyMode) return;
    const QString guid = GetItemMapValue(item, ItemKey::kGuid);
    const QString group = OuterGroupOfItem(item);
    if (group.isEmpty())
        ClearGroupIdDeep(guid);
    else
        SetGroupIdDeep(guid, group);
}

}  // namespace

void WriteTreeOrder(const ItemSet& orderAndMembers, const ItemSet& orderAndParent, const ItemSet& membership) {
    if (FindCompMgr()) {
        for (QStandardItem* item : orderAndMembers)
            if (item) WriteOrderAndMembers(item);
        for (QStandardItem* item : orderAndParent)
            if (item) WriteOrderAndParent(item);
    }
    // The two guards are separate: membership needs the project manager and is written even when
    // there is no component manager.
    if (!FindProjectMgr()) return;
    for (QStandardItem* item : membership)
        if (item) WriteMembership(item);
}

}  // namespace Terrix
