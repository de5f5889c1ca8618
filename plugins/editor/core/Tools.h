#pragma once

#include "framework/utility/QmlFileTools.h"

namespace Terrix {

// The editor's QML singleton "Tools" 1.0: file and path functions.
using Tools = NWUTILITY::QmlFileTools;

}  // namespace Terrix
