#pragma once

#include <GL/glew.h>

#include "platform/engine/render/gl/GlContext.h"
#include "platform/engine/render/gl/GlTargets.h"

namespace Unigine {
namespace detail {

// A host context's output: the framebuffer the host bound for drawing when the
// frame began (its back buffer; 0 = the window surface). -1 when there is none:
// on the engine's own context, or with no surface and no framebuffer bound.
GLint hostOutputFramebuffer(const GlContext& context);

// Copies the frame (row 0 on top) into the host's output the right way up for
// GL, so that the host presents it unchanged; the output stays bound for drawing.
void presentToHost(const GlTargets& frame, GLint output);

}  // namespace detail
}  // namespace Unigine
