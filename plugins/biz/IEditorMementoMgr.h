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

// Registry name of the undo and redo manager.
inline const char* const kUndoRedoMgrName = "BIZUNDOREDOMGR";

using CompTransforms = std::list<std::pair<std::wstring, ZKIM::GeometryPrimitiveResource::CZKIMTransf>>;

// Records component edits as steps of the business document of the kernel's
// memento manager. Nothing is recorded while recording is off.
class IEditorMementoMgr {
public:
    // On: the business document becomes the kernel manager's current document; off: none is current.
    virtual void SetEnable(bool enable) = 0;
    virtual bool IsEnable() = 0;
    // The transforms the next undo puts in place.
    virtual void PushTransform(const CompTransforms& transforms) = 0;
    // The transforms the components have now.
    virtual void PushCurrentTransforms(const std::set<std::wstring>& guids) = 0;
    virtual void PushAdd(const std::list<std::wstring>& guids) = 0;
    virtual void PushDelete(const std::list<std::wstring>& guids) = 0;
    // Takes ownership; destroyed when not recorded.
    virtual void Push(QORA::IMemento* memento) = 0;
    // -1 without a current document.
    virtual int GetRedoCount() = 0;
    virtual int GetUndoCount() = 0;
    // Empties the business document.
    virtual void Clear() = 0;
    virtual ~IEditorMementoMgr() = default;
};

}  // namespace BIZHUB
