#pragma once

#include <set>
#include <string>

#include "platform/geomodel/CZKIMTransf.h"

namespace BIZHUB {

// Turns gizmo drags into changes of whatever it manipulates.
class IManipulatorProcess {
public:
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
    // Where the gizmo goes for the ids.
    virtual CZKIMTransf GetTransform(const std::set<std::wstring>& ids) = 0;
    // One step of a drag; first for the first step of it.
    virtual void OnTransforming(bool first, CZKIMTransf delta) = 0;
    virtual void OnTransformEnd(CZKIMTransf delta) = 0;
    virtual bool CanManipulate() { return true; }
    // True: every delta is the step since the previous one.
    virtual bool IsIncremental() { return true; }
    virtual ~IManipulatorProcess() = default;
};

// The move, rotate and scale gizmos on the selection.
class ISceneManipulatorMgr {
public:
    // Kinds.
    enum { Move = 0, Rotate = 1, Scale = 2, None = 9999 };

    // With keep, the process outlives the next selection change or Refresh.
    virtual void SetProcess(IManipulatorProcess* process, bool keep) = 0;
    virtual void Refresh() = 0;
    virtual IManipulatorProcess* GetDefaultProcess() = 0;
    // The pointer is over or dragging a handle of the shown gizmo.
    virtual bool IsManipulating() = 0;
    virtual void SetManipulatorType(int kind) = 0;
    virtual void UpdateManipulators(const std::set<std::wstring>& ids) = 0;
    virtual void SyncFromProcess() = 0;
    // Bits 1 X, 2 Y, 4 Z.
    virtual void SetAxisMask(int mask) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual ~ISceneManipulatorMgr() = default;
};

}  // namespace BIZHUB
