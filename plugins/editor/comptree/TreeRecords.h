#pragma once

#include <QList>
#include <QString>

#include "plugins/engine/api/ICompMgr.h"

// The records that the tree edits keep for undo and redo.
namespace Terrix {

// One place in the tree: the parent's GUID (empty at the top level), the item's GUID and its row.
struct SPlaceEntry {
    QString parentGuid;
    QString guid;
    int row = -1;
};

// The places of dragged items before the drag.
using DragRecord = QList<SPlaceEntry>;

// The record of a grouping: where the group item lies and where its members lay.
struct SGroupRecord {
    QString parentGuid;
    QString groupGuid;
    int row = -1;
    DragRecord members;
};

// A terrain hole as its providers hold it: walls, wall image and footprint.
using STerHoleRecord = QORA::UNIGINE::STerrainHoleItem;

}  // namespace Terrix
