#pragma once

#include <GL/glew.h>

#include "platform/engine/render/gl/GlContext.h"

namespace Unigine {
namespace detail {

// A host context's output: the framebuffer the host bound for drawing when the
// frame began (its back buffer; 0 = the window surface). -1 when there is none:
// on the engine's own context, or with no surface and no framebuffer bound.
GLint hostOutputFramebuffer(const GlContext& context);

}  // namespace detail
}  // namespace Unigine
