#pragma once

#include "platform/engine/Engine.h"

namespace ZKSmartUnigine {

// Registered with the engine beside the other two; every operation keeps the engine's default.
class CZKUNAppEditorLogic : public Unigine::EditorLogic {};

}  // namespace ZKSmartUnigine
