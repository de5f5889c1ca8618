// Dragging and copying the selected items of the component tree.
#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QUuid>

#include <algorithm>

#include "plugins/editor/comptree/CCompTreeEditor.h"
#include "plugins/editor/comptree/CompTreeKeys.h"
#include "plugins/editor/comptree/EditorLinks.h"
#include "plugins/editor/comptree/ItemMap.h"
#include "plugins/editor/comptree/TreeEditHelpers.h"
#include "plugins/editor/comptree/TreeSelection.h"
#include "plugins/editor/comptree/WriteTreeOrder.h"

namespace Terrix {

namespace {

// Other kinds accept a drop: a folder takes the items in as children, while any other item gets
// them placed after it.
bool RefusesDrop(const QString& kind) {
    return kind == NodeType::kVxmProj || kind == NodeType::kBimProj || kind == NodeType::kBimMode ||
           kind == NodeType::kSimplifyMode;
}

// Inserts a copy of the source and its subtree into the parent: right after the source at the top, first below.
QStandardItem* CloneItemInto(QStandardItem* source, QStandardItem* parent, bool top, QMap<QString, QString>& copyMap) {
    QStandardItem* copy = source->clone();
    // A missing or non-numeric count reads as 0, so "Wall" is copied as "Wall(1)"; a count of 2
    // gives "Wall(3)". Descendants are renamed by the same rule.
    const int copies = GetItemMapValue(source, ItemKey::kCloneDescendant).toInt();
    // A temporary GUID that only identifies the item until placeCopies puts in that of the cloned
    // component. The copy map ties it to the source in the meantime.
    SetItemMapValue(copy, ItemKey::kGuid, QUuid::createUuid().toString());
    SetItemMapValue(copy, ItemKey::kName,
                    GetItemMapValue(source, ItemKey::kName) + QStringLiteral("(%1)").arg(copies + 1));
    SetItemMapValue(copy, ItemKey::kNodeType, GetItemMapValue(source, ItemKey::kNodeType));
    parent->insertRow(top ? source->row() + 1 : 0, copy);
    copyMap.insert(GetItemMapValue(copy, ItemKey::kGuid), GetItemMapValue(source, ItemKey::kGuid));
    // clone() does not bring the children along, so they are copied one by one. Going backwards
    // and inserting each at row 0 keeps their order: C, B, A go in and read A, B, C.
    for (int row = source->rowCount() - 1; row >= 0; --row) CloneItemInto(source->child(row), copy, false, copyMap);
    return copy;
}

}  // namespace

void CCompTreeEditor::dragSelections(const QModelIndex& targetIndex) {
    const Operation operation(m_busy);
    if (!operation.started() || !m_model || !m_selModel) return;
    QStandardItem* target = m_model->itemFromIndex(targetIndex);
    if (m_selModel->hasSelection() && target && !RefusesDrop(GetItemMapValue(target, ItemKey::kNodeType))) {
        // Only a selection in this tree's own model supplies items; one made in another model adds
        // nothing to m_items here.
        if (m_selModel->model() == m_model)
            for (const QModelIndex& index : TopMostIndexes(m_selModel->selectedIndexes()))
                if (QStandardItem* item = m_model->itemFromIndex(index)) m_items.append(item);
        // Lets the filter recognise items that lie above the target, which cannot be moved into
        // their own subtree.
        const QModelIndexList targetChain = AncestorChain(targetIndex);
        bool hadSubProjects = false;
        m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                     [&](QStandardItem* item) {
                                         return IsProtectedFromDrop(item, targetChain, hadSubProjects);
                                     }),
                      m_items.end());
        if (hadSubProjects)
            if (const auto& question = EditorLinks().question)
                question(QStringLiteral("移动构件"), QStringLiteral("不允许移动拥有子工程的构件"));
        for (QStandardItem* item : m_items) {
            // Read before the move, while the items still have their old parents. Both the old
            // parents and the receiving one below are queued for rewriting.
            m_orderAndMembers.insert(ParentOrRoot(item));
            m_membership.insert(item);
        }
        const bool ontoFolder = GetItemMapValue(target, ItemKey::kNodeType) == NodeType::kFolder;
        m_orderAndParent.insert(ontoFolder ? target : ParentOrRoot(target));
        // The undo record is made while the items still stand at their old places.
        pushDragRecord();
        m_currentItem = target;
        if (ontoFolder)
            AppendInTreeOrder(m_model, m_items, target);
        else
            InsertInTreeOrderAfter(m_model, m_items, target);
    }
    WriteTreeOrder(m_orderAndMembers, m_orderAndParent, m_membership);
    SelectItemsByGuid(m_model, m_selModel, {GetItemMapValue(m_currentItem, ItemKey::kGuid).toStdWString()}, true);
    m_selModel->clear();
    reset();
}

void CCompTreeEditor::copySelections() {
    const Operation operation(m_busy);
    if (!operation.started() || !m_model || !m_selModel) return;
    captureSelection();
    const bool fromOtherTree = m_selModel->model() != m_model;
    RemoveProjectAndBimItems(fromOtherTree ? m_otherItems : m_items);
    if (fromOtherTree) mapOtherSelection();
    if (m_items.isEmpty()) {
        reset();
        return;
    }
    QList<QStandardItem*> copies;
    // Fills m_copyMap, which copyItems needs to find each duplicate's source, so the map may be
    // cleared only after that.
    for (QStandardItem* source : m_items) copies.append(CloneItemInto(source, ParentOrRoot(source), true, *m_copyMap));
    // Must precede the undo record, since it replaces the temporary GUIDs with those of the cloned
    // components.
    copyItems(copies);
    pushAddRecordForItems(copies);
    m_orderAndMembers.insert(m_model->invisibleRootItem());
    collectParents(copies);
    WriteTreeOrder(m_orderAndMembers, m_orderAndParent, m_membership);
    m_copyMap->clear();
    reset();
}

}  // namespace Terrix
