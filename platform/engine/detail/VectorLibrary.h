#pragma once

#include <string>

#include "platform/engine/vector/api/VectorSource.h"

namespace Unigine::detail {

// A new source of the vector library (PlatformEngineVector) beside this
// library, loaded by the first call and kept for the process's life: GDAL
// comes with it. Null, with the reason in failure, when the library or its
// entry is missing.
vector::VectorSource* createVectorSource(vector::MessageSink sink, std::string& failure);

}  // namespace Unigine::detail
