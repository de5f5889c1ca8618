#pragma once

// The base of every virtual object: the scene's annotation and editing aids
// that are not model data. The engine manager creates them by kind, updates
// each once per frame, picks them and deletes them.
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {

class IZKUNVirObj {
public:
    enum EZKUNVirObjType : int {
        eTranslator = 0,
        eRotator = 1,
        eScaler = 2,
        eBillboard = 3,
        ePrimitive = 4,
        eTail = 5,
        eVisulizer = 6,
        eAnimation = 7,
    };

    // Whoever owns the object; the zero GUID unless the owner writes its own.
    ZKSmartFormat::SZKFTGuid ownerGuid;

    virtual EZKUNVirObjType GetVirObjType() const = 0;
    virtual void Update() = 0;
    // Whether the object lies under the screen pixel (x, y).
    virtual bool HitTest(int /*x*/, int /*y*/) { return false; }
    virtual ~IZKUNVirObj() = default;
};

}  // namespace ZKSmartUnigine
