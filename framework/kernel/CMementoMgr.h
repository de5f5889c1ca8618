/*
 * Declares the manager that owns the documents' histories and forwards undo work to the selected
 * one.
 */
#pragma once

#include <map>
#include <memory>

#include "framework/kernel/IMementoMgr.h"

namespace QORA {

// Main thread only.
class CMementoMgr : public IMementoMgr {
public:
    // Stored without a lookup in m_documents, so the pointer must be null or stay alive while it
    // is current.
    void SetCurDocument(IDocumentMemento* document) override { m_current = document; }
    IDocumentMemento* GetCurDocument() override { return m_current; }
    IDocumentMemento* CreateDocumentMemento() override;
    void RemoveDocumentMemento(IDocumentMemento* document) override;
    void SetEnable(bool enable) override { m_enabled = enable; }
    bool IsEnable() override { return m_enabled; }
    void Push(IMemento* memento) override;
    bool Undo() override;
    bool Redo() override;
    void Clear() override;

private:
    bool m_enabled = true;
    IDocumentMemento* m_current = nullptr;  // borrowed
    // Key and value hold the same address, which lets a caller's raw pointer find its owning
    // entry.
    std::map<IDocumentMemento*, std::unique_ptr<IDocumentMemento>> m_documents;
};

}  // namespace QORA
