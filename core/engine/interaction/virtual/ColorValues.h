#pragma once

#include "platform/engine/MathLib.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

// Each byte of the colour divided by 255.
inline Unigine::Math::vec4 CvtColorToVec4(const ZKSmartZkg::SZKLGZkgClr& colour) {
    return Unigine::Math::vec4(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
}

}  // namespace ZKSmartUnigine
