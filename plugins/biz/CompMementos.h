#pragma once

#include <list>
#include <string>

#include "framework/kernel/IMemento.h"
#include "plugins/biz/IEditorMementoMgr.h"

namespace BIZHUB {

// Components added; undo removes them, redo recovers them.
class CAddMemento : public QORA::IMemento {
public:
    explicit CAddMemento(const std::list<std::wstring>& guids) : guids(guids) {}
    QString GetReceiverName() override;
    std::list<std::wstring> guids;
};

// Components deleted; undo recovers them, redo removes them.
class CDeleteMemento : public QORA::IMemento {
public:
    explicit CDeleteMemento(const std::list<std::wstring>& guids) : guids(guids) {}
    QString GetReceiverName() override;
    std::list<std::wstring> guids;
};

// Components moved; undo and redo both swap in the transforms held and keep the replaced ones.
class CTransformMemento : public QORA::IMemento {
public:
    explicit CTransformMemento(const CompTransforms& transforms) : transforms(transforms) {}
    QString GetReceiverName() override;
    CompTransforms transforms;
};

// "ADDRECEIVER"
class CAddReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// "DELETERECEIVER"
class CDeleteReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

// "TRANSFORMRECEIVER"
class CTransformReceiver : public QORA::IMementoReceiver {
public:
    bool Undo(QORA::IMemento* memento) override;
    bool Redo(QORA::IMemento* memento) override;
};

}  // namespace BIZHUB
