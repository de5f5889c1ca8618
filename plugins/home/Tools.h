#pragma once

#include "framework/utility/QmlFileTools.h"

namespace HalvoEditor {

// The home page's singleton "Tools" 1.0.
using Tools = NWUTILITY::QmlFileTools;

}  // namespace HalvoEditor
