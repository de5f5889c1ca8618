#pragma once

#include <memory>
#include <vector>

#include "framework/kernel/IDocumentMemento.h"
#include "framework/kernel/IMemento.h"

namespace QORA {

class CDocumentMemento : public IDocumentMemento {
public:
    void Push(IMemento* memento) override;
    bool Undo() override;
    bool Redo() override;
    int GetRedoCount() override { return int(m_redo.size()); }
    int GetUndoCount() override { return int(m_undo.size()); }
    void Clear() override;

private:
    using Stack = std::vector<std::unique_ptr<IMemento>>;
    // Moves the top of `from` onto `to`, then lets its receiver undo or redo it.
    static bool step(Stack& from, Stack& to, bool undo);

    Stack m_undo;  // the last element is undone first
    Stack m_redo;  // the last element is redone first
};

}  // namespace QORA
