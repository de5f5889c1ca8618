#pragma once

#include <list>
#include <set>
#include <string>
#include <utility>

#include "platform/geomodel/CZKIMTransf.h"

namespace QORA {
class IMemento;
}

namespace BIZHUB {

// "BIZUNDOREDOMGR": records component edits as undo steps of the business document.
class IEditorMementoMgr {
public:
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;

    virtual void SetEnable(bool enable) = 0;
    virtual bool IsEnable() = 0;
    // The transforms the next undo puts in place.
    virtual void PushTransform(const std::list<std::pair<std::wstring, CZKIMTransf>>& transforms) = 0;
    virtual void PushCurrentTransforms(const std::set<std::wstring>& guids) = 0;
    virtual void PushAdd(const std::list<std::wstring>& guids) = 0;
    virtual void PushDelete(const std::list<std::wstring>& guids) = 0;
    // Takes the memento.
    virtual void Push(QORA::IMemento* memento) = 0;
    virtual int GetRedoCount() = 0;
    virtual int GetUndoCount() = 0;
    virtual void Clear() = 0;
    virtual ~IEditorMementoMgr() = default;
};

}  // namespace BIZHUB
