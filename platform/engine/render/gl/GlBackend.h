#pragma once

#include <string>

#include "platform/engine/detail/RenderBackend.h"

namespace Unigine {
namespace detail {

// The OpenGL backend, started on first use; null (with the reason) when it cannot start.
RenderBackend* glBackend(std::string& reason);
bool adoptGlHostContext(void* display, void* context, void* surface, int flags);
void releaseGlHostContext();

}  // namespace detail
}  // namespace Unigine
