#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "plugins/editor/comptree/TreeRecords.h"
#include "plugins/editor/comptree/WriteTreeOrder.h"

class QStandardItem;
class QStandardItemModel;

namespace Terrix {

// Replays drag and group records for undo and redo, and follows removed and
// restored components, on the component tree model it is handed. Every replay
// writes the tree order of what it changed and leaves the recorder reset.
class CCompTreeRecorder {
public:
    void setModel(QStandardItemModel* model) { m_model = model; }
    QStandardItemModel* model() const { return m_model; }

    // Where the record's components lie now, by their stored parents and orders; missing ones left out.
    DragRecord getDragRecord(const DragRecord& record) const;
    // The same for the members and the group; empty with row -1 without a current project.
    SGroupRecord getGroupRecord(const SGroupRecord& record) const;
    // Moves every listed item under its recorded parent at its recorded row.
    void dragByRecord(const DragRecord& record);
    // Brings the group component and its item back and moves the members into it.
    void groupByRecord(const SGroupRecord& record);
    // Moves the members back to their recorded places and deletes the group.
    void ungroupByRecord(const SGroupRecord& record);
    void removeCompItems(const QStringList& guids);
    void restoreCompItems(const QStringList& guids);

private:
    // Finds the entries' items and destinations, marks the changes and moves the items.
    void applyMovePlan(const DragRecord& entries);
    void writeAndReset();
    // Empties the working state; the record's texts and row stay.
    void reset();

    QStandardItemModel* m_model = nullptr;
    SGroupRecord m_record;
    QStandardItem* m_groupItem = nullptr;
    QStandardItem* m_groupParentItem = nullptr;
    QSet<QString> m_pendingGroups;
    ItemSet m_orderAndMembers;
    ItemSet m_orderAndParent;
    ItemSet m_membership;
};

}  // namespace Terrix
