#pragma once

// Engine base facilities: handles, containers, memory, log, GUIDs, variables
// and callbacks.
#include <map>
#include <vector>

#include "platform/engine/detail/Callback.h"
#include "platform/engine/detail/Log.h"
#include "platform/engine/detail/Memory.h"
#include "platform/engine/detail/Ptr.h"
#include "platform/engine/detail/UGUID.h"
#include "platform/engine/detail/Variable.h"

namespace Unigine {

template <class T>
using Vector = std::vector<T>;
template <class K, class V>
using Map = std::map<K, V>;

}  // namespace Unigine
