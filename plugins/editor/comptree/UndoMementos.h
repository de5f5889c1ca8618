#pragma once

#include <QMap>
#include <QString>

#include "framework/kernel/IMemento.h"
#include "plugins/editor/comptree/TreeRecords.h"

// The undo steps of the editor's own edits. Each names the receiver registered
// under its reflection name; the tree records change on every replay, the
// flatten and hole records never.
namespace Terrix {

using FlattenBorders = QMap<QString, ZKSmartPyramid::SZKTLBorderInfo>;
using TerrainHoles = QMap<QString, STerHoleRecord>;

inline const char* const kAddFlattenReceiverName = "ADDFLATTENRECEIVER";
inline const char* const kDelFlattenReceiverName = "DELFLATTENRECEIVER";
inline const char* const kDragReceiverName = "DRAGRECEIVER";
inline const char* const kGroupReceiverName = "GROUPRECEIVER";
inline const char* const kSplitGroupReceiverName = "SPLITGROUPRECEIVER";
inline const char* const kAddTerHoleReceiverName = "ADDTERHOLERECEIVER";
inline const char* const kDelTerHoleReceiverName = "DELTERHOLERECEIVER";

// Flatten (kind 1) or cover (kind 0) components with their borders.
class CQxsyCompMemento : public QORA::IMemento {
public:
    CQxsyCompMemento(const FlattenBorders& borders, int kind) : borders(borders), kind(kind) {}
    FlattenBorders borders;
    int kind;
};

// Flatten components made; undo takes them out.
class CAddQxsyCompMemento : public CQxsyCompMemento {
public:
    using CQxsyCompMemento::CQxsyCompMemento;
    QString GetReceiverName() override;
};

// Flatten components deleted; undo puts them back.
class CDelQxsyCompMemento : public CQxsyCompMemento {
public:
    using CQxsyCompMemento::CQxsyCompMemento;
    QString GetReceiverName() override;
};

// Hole components with their holes.
class CTerHoleCompMemento : public QORA::IMemento {
public:
    explicit CTerHoleCompMemento(const TerrainHoles& holes) : holes(holes) {}
    TerrainHoles holes;
};

// Hole components made; undo takes them out.
class CAddTerHoleCompMemento : public CTerHoleCompMemento {
public:
    using CTerHoleCompMemento::CTerHoleCompMemento;
    QString GetReceiverName() override;
};

// Hole components deleted; undo puts them back.
class CDelTerHoleCompMemento : public CTerHoleCompMemento {
public:
    using CTerHoleCompMemento::CTerHoleCompMemento;
    QString GetReceiverName() override;
};

// Items dropped in the component tree: their places before the drop.
class CDragMemento : public QORA::IMemento {
public:
    explicit CDragMemento(const DragRecord& record) : record(record) {}
    QString GetReceiverName() override;
    DragRecord record;
};

// Items grouped into a new folder.
class CGroupMemento : public QORA::IMemento {
public:
    explicit CGroupMemento(const SGroupRecord& record) : record(record) {}
    QString GetReceiverName() override;
    SGroupRecord record;
};

// A group split into its members.
class CSplitMemento : public QORA::IMemento {
public:
    explicit CSplitMemento(const SGroupRecord& record) : record(record) {}
    QString GetReceiverName() override;
    SGroupRecord record;
};

}  // namespace Terrix
