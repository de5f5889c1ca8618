#pragma once

// The engine start, frames and GUIDs the scene benchmarks share.
#include <memory>
#include <string>

#include "core/engine/api/IZKUNContext.h"
#include "platform/format/SZKFTGuid.h"

namespace ZKSmartUnigine {

// A context whose engine runs with its data under dataPath in a width x height
// view; null when the engine does not start.
std::unique_ptr<IZKUNContext> StartBenchEngine(const std::string& dataPath, int width, int height);
// One engine frame: update and swap.
void BenchFrame();
ZKSmartFormat::SZKFTGuid NewBenchGuid();

}  // namespace ZKSmartUnigine
