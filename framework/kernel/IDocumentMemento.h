#pragma once

namespace QORA {

class IMemento;

// One document's history: an undo stack and a redo stack owning their steps.
class IDocumentMemento {
public:
    virtual ~IDocumentMemento() = default;
    // Takes the step and cuts the redo branch.
    virtual void Push(IMemento* memento) = 0;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    virtual int GetRedoCount() = 0;
    virtual int GetUndoCount() = 0;
    virtual void Clear() = 0;
};

}  // namespace QORA
