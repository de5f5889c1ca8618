/*
 * Turns component edits into mementos and hands them to the kernel's memento manager. Init has to
 * run before SetEnable, because it creates the document that SetEnable makes current. While the
 * manager is disabled, which is how it starts, nothing is recorded.
 */
#include "plugins/biz/CEditorMementoMgr.h"

#include "framework/kernel/IMementoMgr.h"
#include "plugins/biz/CompMementos.h"
#include "plugins/biz/EngineLookup.h"

namespace BIZHUB {

CEditorMementoMgr::~CEditorMementoMgr() {
    if (m_document) QORA::GetMementoMgr()->RemoveDocumentMemento(m_document);
}

QString CEditorMementoMgr::GetName() const {
    return QString::fromLatin1(kUndoRedoMgrName);
}

bool CEditorMementoMgr::Init() {
    m_document = QORA::GetMementoMgr()->CreateDocumentMemento();
    return true;
}

void CEditorMementoMgr::SetEnable(bool enable) {
    m_enabled = enable;
    QORA::GetMementoMgr()->SetCurDocument(enable ? m_document : nullptr);
}

bool CEditorMementoMgr::IsEnable() {
    return m_enabled;
}

void CEditorMementoMgr::PushTransform(const CompTransforms& transforms) {
    if (m_enabled) Push(new CTransformMemento(transforms));
}

// Saves the transforms as they are at the call, so it belongs before the change that is to be
// undone. GUIDs without a component are skipped.
void CEditorMementoMgr::PushCurrentTransforms(const std::set<std::wstring>& guids) {
    QORA::UNIGINE::ICompMgr* comps = FindCompMgr();
    if (!m_enabled || guids.empty() || !comps) return;
    CompTransforms current;
    for (const std::wstring& guid : guids)
        if (QORA::UNIGINE::IComp* comp = comps->GetComp(QString::fromStdWString(guid)))
            current.emplace_back(guid, comp->GetTransf());
    if (!current.empty()) Push(new CTransformMemento(current));
}

void CEditorMementoMgr::PushAdd(const std::list<std::wstring>& guids) {
    if (m_enabled && !guids.empty()) Push(new CAddMemento(guids));
}

void CEditorMementoMgr::PushDelete(const std::list<std::wstring>& guids) {
    if (m_enabled && !guids.empty()) Push(new CDeleteMemento(guids));
}

// The caller gives the memento away in either case: when recording is off it is deleted here, so
// the pointer must not be used afterwards.
void CEditorMementoMgr::Push(QORA::IMemento* memento) {
    if (m_enabled && memento)
        QORA::GetMementoMgr()->Push(memento);
    else
        delete memento;
}

// -1 means that no document is current, 0 that the current one has nothing to redo. The document
// asked may belong to another plug-in.
int CEditorMementoMgr::GetRedoCount() {
    QORA::IDocumentMemento* current = QORA::GetMementoMgr()->GetCurDocument();
    return current ? current->GetRedoCount() : -1;
}

int CEditorMementoMgr::GetUndoCount() {
    QORA::IDocumentMemento* current = QORA::GetMementoMgr()->GetCurDocument();
    return current ? current->GetUndoCount() : -1;
}

void CEditorMementoMgr::Clear() {
    if (m_enabled && m_document) m_document->Clear();
}

}  // namespace BIZHUB
