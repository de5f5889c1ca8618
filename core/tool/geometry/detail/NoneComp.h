#pragma once

#include "platform/zkg/SZKLGZkgComp.h"

namespace ZKSmartTool::detail {

// A component named "none" on floor "none", with fresh GUIDs, holding one geometry.
ZKSmartZkg::SZKLGZkgComp makeNoneComp(ZKSmartZkg::SZKLGZkgGeo geo);

}  // namespace ZKSmartTool::detail
