/*
 * Asks GL for the bound draw framebuffer, so it has to run before the frame binds its own.
 */
#include "platform/engine/render/gl/GlPresent.h"

namespace Unigine {
namespace detail {

GLint hostOutputFramebuffer(const GlContext& context) {
    if (!context.isHost()) return -1;
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    if (bound == 0 && !context.hasSurface()) return -1;
    return bound;
}

}  // namespace detail
}  // namespace Unigine
