#pragma once

#include "platform/engine/Engine.h"

namespace ZKSmartUnigine {

// For the engine's whole life: shows the splash image when the data folder has one.
class CZKUNAppSystemLogic : public Unigine::SystemLogic {
public:
    int init() override;
};

}  // namespace ZKSmartUnigine
