#pragma once

// The base of every virtual object: the scene's annotation and editing aids
// that the engine manager creates by kind, updates once per frame, picks and
// deletes.
#include <cstdint>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {

class IZKUNVirObj {
public:
    enum EZKUNVirObjType : std::int32_t {
        MoveGizmo = 0,
        RotateGizmo = 1,
        ScaleGizmo = 2,
        Billboard = 3,
        DynamicPrimitive = 4,
        ParticleTail = 5,
        Visualizer = 6,
        Animation = 7,
    };

    // Whoever owns the object; the record's default until an owner writes it.
    ZKSmartFormat::SZKFTGuid ownerGuid;

    virtual EZKUNVirObjType GetVirObjType() = 0;
    // Per-frame work.
    virtual void Update() = 0;
    // Whether the object lies under the screen pixel (x, y).
    virtual bool HitTest(int /*x*/, int /*y*/) { return false; }
    virtual ~IZKUNVirObj() = default;
};

}  // namespace ZKSmartUnigine
