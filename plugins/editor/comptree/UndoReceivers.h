#pragma once

#include <vector>

#include "framework/kernel/IMemento.h"
#include "framework/kernel/IReflectObject.h"

// The receivers of the editor's undo steps, created by reflection name for
// each undo and redo. A memento of another class is refused with false.
namespace Terrix {

// "ADDFLATTENRECEIVER": undo takes the flatten components out, redo puts them back.
class CAddQxsyCompReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// "DELFLATTENRECEIVER": undo puts the flatten components back, redo takes them out.
class CDelQxsyCompReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// "ADDTERHOLERECEIVER": undo takes the hole components out, redo puts them back.
class CAddTerHoleCompReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// "DELTERHOLERECEIVER": undo puts the hole components back, redo takes them out.
class CDelTerHoleCompReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// "DRAGRECEIVER": undo and redo both swap the drag record with the places the items have now.
class CDragReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// "GROUPRECEIVER": undo ungroups by the record, redo groups again.
class CGroupReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// "SPLITGROUPRECEIVER": undo groups by the record again, redo splits.
class CSplitReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// The factories of the seven receivers, under their reflection names, in registration order.
const std::vector<QORA::IReflectObject*>& UndoReceiverFactories();

}  // namespace Terrix
