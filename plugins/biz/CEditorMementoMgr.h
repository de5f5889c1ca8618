#pragma once

#include "framework/kernel/IDocumentMemento.h"
#include "framework/kernel/IMgrObject.h"
#include "plugins/biz/IEditorMementoMgr.h"

namespace BIZHUB {

// "BIZUNDOREDOMGR": the business document of the kernel's memento manager.
class CEditorMementoMgr : public IEditorMementoMgr, public QORA::IMgrObject {
public:
    ~CEditorMementoMgr() override;

    void SetEnable(bool enable) override;
    bool IsEnable() override;
    void PushTransform(const CompTransforms& transforms) override;
    void PushCurrentTransforms(const std::set<std::wstring>& guids) override;
    void PushAdd(const std::list<std::wstring>& guids) override;
    void PushDelete(const std::list<std::wstring>& guids) override;
    void Push(QORA::IMemento* memento) override;
    int GetRedoCount() override;
    int GetUndoCount() override;
    // Empties the business document only; other plug-ins' documents stay.
    void Clear() override;

    QString GetName() const override;
    bool Init() override;

private:
    QORA::IDocumentMemento* m_document = nullptr;
    bool m_enabled = false;
};

}  // namespace BIZHUB
