#pragma once

#include "framework/kernel/IDocumentMemento.h"
#include "framework/kernel/IMemento.h"

namespace QORA {

// The process-wide undo and redo manager: documents with their own histories,
// one of them current.
class IMementoMgr {
public:
    virtual ~IMementoMgr() = default;
    virtual void SetCurDocument(IDocumentMemento* document) = 0;
    virtual IDocumentMemento* GetCurDocument() = 0;
    // A new empty document, kept and owned by the manager; not made current.
    virtual IDocumentMemento* CreateDocumentMemento() = 0;
    // Destroys the document with its steps; the current document becomes null
    // when it was this one.
    virtual void RemoveDocumentMemento(IDocumentMemento* document) = 0;
    virtual void SetEnable(bool enable) = 0;
    virtual bool IsEnable() = 0;
    // Takes the step: into the current document, or destroyed when disabled or
    // without a current document.
    virtual void Push(IMemento* memento) = 0;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    // Destroys every document; the current document becomes null.
    virtual void Clear() = 0;
};

// The process-wide manager, created at the first call.
IMementoMgr* GetMementoMgr();

}  // namespace QORA
