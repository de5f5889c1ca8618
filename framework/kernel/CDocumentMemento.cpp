/*
 * Keeps one document's history as two stacks of owned steps. Undo and Redo share one routine that
 * moves a step across and hands it to a receiver created by name for that call.
 */
#include "framework/kernel/CDocumentMemento.h"

#include <QDebug>

namespace QORA {

void CDocumentMemento::Push(IMemento* memento) {
    if (!memento) return;
    m_undo.emplace_back(memento);
    m_redo.clear();
}

bool CDocumentMemento::Undo() { return step(m_undo, m_redo, true); }

bool CDocumentMemento::Redo() { return step(m_redo, m_undo, false); }

bool CDocumentMemento::step(Stack& from, Stack& to, bool undo) {
    if (from.empty()) return false;
    // With A and B on the undo stack, Undo leaves A there and puts B on top of the redo stack, so
    // Redo takes B first.
    to.push_back(std::move(from.back()));
    from.pop_back();
    IMemento* memento = to.back().get();
    // The step stays moved whatever the receiver answers.
    const QString receiverName = memento->GetReceiverName();
    const std::unique_ptr<IMementoReceiver> receiver = CreateReflectInstance<IMementoReceiver>(receiverName);
    if (!receiver) {
        qDebug() << "no undo receiver named" << receiverName;
        return false;
    }
    return undo ? receiver->Undo(memento) : receiver->Redo(memento);
}

void CDocumentMemento::Clear() {
    m_undo.clear();
    m_redo.clear();
}

}  // namespace QORA
