/*
 * Routes undo and redo to the current one of the documents it owns. A new document gets no steps
 * from here until SetCurDocument selects it, and disabling blocks Push, Undo and Redo but keeps
 * the histories.
 */
#include "framework/kernel/CMementoMgr.h"

#include "framework/kernel/CDocumentMemento.h"

namespace QORA {

IMementoMgr* GetMementoMgr() {
    static CMementoMgr manager;
    return &manager;
}

IDocumentMemento* CMementoMgr::CreateDocumentMemento() {
    auto document = std::make_unique<CDocumentMemento>();
    IDocumentMemento* kept = document.get();
    m_documents.emplace(kept, std::move(document));
    return kept;
}

void CMementoMgr::RemoveDocumentMemento(IDocumentMemento* document) {
    const auto found = m_documents.find(document);
    if (found == m_documents.end()) return;
    if (m_current == document) m_current = nullptr;
    m_documents.erase(found);
}

void CMementoMgr::Push(IMemento* memento) {
    // Ownership is taken before the checks, so a step turned away by them is deleted on return.
    std::unique_ptr<IMemento> step(memento);
    if (!step || !m_enabled || !m_current) return;
    m_current->Push(step.release());
}

bool CMementoMgr::Undo() { return m_enabled && m_current && m_current->Undo(); }

bool CMementoMgr::Redo() { return m_enabled && m_current && m_current->Redo(); }

void CMementoMgr::Clear() {
    m_current = nullptr;
    m_documents.clear();
}

}  // namespace QORA
