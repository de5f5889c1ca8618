#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "plugins/editor/comptree/TreeRecords.h"

namespace QORA {
namespace UNIGINE {
class IComp;
}
}  // namespace QORA

class QItemSelectionModel;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;

namespace Terrix {

// Edits the component tree: the working state of one operation over the selected items.
class CCompTreeEditor {
public:
    CCompTreeEditor();
    ~CCompTreeEditor();
    CCompTreeEditor(const CCompTreeEditor&) = delete;
    CCompTreeEditor& operator=(const CCompTreeEditor&) = delete;

    void setModel(QStandardItemModel* model) { m_model = model; }
    void setSelModel(QItemSelectionModel* selModel) { m_selModel = selModel; }
    QStandardItemModel* model() const { return m_model; }

    // The top-most selected items: into the first list when the selection is of the
    // component model, else into the second; the lists are not emptied first.
    void captureSelection();
    // The component-tree items of the second list's GUIDs, and of the other tree's current item.
    void mapOtherSelection();
    // Sorts the first list for a deletion into the pending set, the VXM project text and the parents.
    void classifyForDelete();
    // Every item with children and, recursively, its children with children.
    void collectParents(const QList<QStandardItem*>& items);
    void captureDragPlaces();
    void pushDragRecord();
    // Fills the group record from the current item, the group being split, and pushes it.
    void pushSplitRecord();
    void pushDeleteRecord();
    void pushAddRecordForItems(const QList<QStandardItem*>& items);
    // One copy of the component with its members, named with the next number of the
    // process's copy counter of the source; the top copy's GUID, empty when none was made.
    QString copyComp(const QString& guid);
    // That many copies, one entry (maybe empty) each; none for an empty GUID or a count below 1.
    QStringList copyComps(const QString& guid, int count);
    // Clones the components of the first item list and binds the duplicated items to the clones.
    void copyItems(const QList<QStandardItem*>& duplicated);
    // Rebinds duplicated items to the clones and writes their places, children after their parents;
    // stops at the first item whose source or clone is missing.
    void placeCopies(const QList<QStandardItem*>& items, const QMap<QString, QORA::UNIGINE::IComp*>& clones);

    // Moves the selected items into the target folder, or right after any other target; one drag record.
    void dragSelections(const QModelIndex& targetIndex);
    // Duplicates the selected items with their subtrees right after their sources, and their components.
    void copySelections();
    // Puts the selected items into a new folder component, the last top-level item; one group record.
    void groupSelections();
    // Dissolves the one selected outer group into its parent and deletes its component; one split record.
    void groupSplitSelections();
    // Deletes the selected items and their components after the user agreed, with one
    // undo record; refused for BIM and model projects while a conversion runs.
    void deleteSelections();

    // Empties the working state of an operation.
    void reset();

    QList<QStandardItem*>& items() { return m_items; }
    QList<QStandardItem*>& otherItems() { return m_otherItems; }
    QStandardItem*& currentItem() { return m_currentItem; }
    QStandardItem*& otherCurrentItem() { return m_otherCurrentItem; }
    QSet<QString>& pendingDelete() { return m_pendingDelete; }
    const QString& removedModelGuid() const { return m_removedModelGuid; }
    QMap<QString, QString>& copyMap() { return *m_copyMap; }
    SGroupRecord& groupRecord() { return m_groupRecord; }
    QSet<QStandardItem*>& orderAndMembers() { return m_orderAndMembers; }
    QSet<QStandardItem*>& orderAndParent() { return m_orderAndParent; }
    QSet<QStandardItem*>& membership() { return m_membership; }

private:
    // Held through one of the operations above. Their questions wait in a modal
    // box whose event loop may deliver another operation; that one is refused.
    class Operation {
    public:
        explicit Operation(bool& busy) : m_busy(busy), m_started(!busy) { busy = true; }
        ~Operation() {
            if (m_started) m_busy = false;
        }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        bool started() const { return m_started; }

    private:
        bool& m_busy;
        const bool m_started;
    };

    // Removes the selected model project from the open project that holds it.
    void removeDeletedModel();

    QMap<QString, QString>* m_copyMap;
    QStandardItemModel* m_model = nullptr;
    QItemSelectionModel* m_selModel = nullptr;
    QList<QStandardItem*> m_items;
    QList<QStandardItem*> m_otherItems;
    QStandardItem* m_currentItem = nullptr;
    QStandardItem* m_otherCurrentItem = nullptr;
    QSet<QString> m_pendingDelete;
    QString m_removedModelGuid;
    SGroupRecord m_groupRecord;
    QSet<QStandardItem*> m_orderAndMembers;
    QSet<QStandardItem*> m_orderAndParent;
    QSet<QStandardItem*> m_membership;
    bool m_busy = false;
};

}  // namespace Terrix
