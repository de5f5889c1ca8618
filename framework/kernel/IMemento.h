#pragma once

#include <QString>

#include "framework/kernel/IReflectObject.h"

namespace QORA {

// One undoable step, made and pushed by the plug-in that performed an edit.
class IMemento {
public:
    virtual ~IMemento() = default;
    // The reflection name of the receiver that undoes and redoes this step.
    virtual QString GetReceiverName() = 0;
};

// Undoes and redoes steps of one kind; created by name for every undo or redo.
class IMementoReceiver : public IIReflectBase {
public:
    ~IMementoReceiver() override = default;
    virtual bool Undo(IMemento* memento) = 0;
    virtual bool Redo(IMemento* memento) = 0;
};

}  // namespace QORA
