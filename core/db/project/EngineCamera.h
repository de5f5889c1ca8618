#pragma once

// The engine's current camera in the form the update manager hands to the
// streaming providers.
#include "core/tool/geometry/CameraRecords.h"

namespace ZKSmartUnigine {
class IZKUNEngineMgr;
}

namespace ZKSmartDB {

// The engine's camera; the aspect is 1 where the engine reports none.
ZKSmartPyramid::SZKTLCamera ReadEngineCamera(ZKSmartUnigine::IZKUNEngineMgr& engine);

}  // namespace ZKSmartDB
