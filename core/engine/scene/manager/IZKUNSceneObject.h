#pragma once

// The engine-side body of one model object, handed out by the scene manager.
#include <set>

#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {

class IZKUNSceneObject {
public:
    virtual ZKSmartFormat::SZKFTGuid GetGuid() = 0;
    // The identifiers that stand for this object in selections.
    virtual void SetGuidSet(const std::set<ZKSmartFormat::SZKFTGuid>& guids) = 0;
    virtual ~IZKUNSceneObject() = default;
};

}  // namespace ZKSmartUnigine
