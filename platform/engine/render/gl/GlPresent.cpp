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

void presentToHost(const GlTargets& frame, GLint output) {
    if (output < 0 || !frame.framebuffer) return;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(output));
    glBlitFramebuffer(0, 0, frame.width, frame.height, 0, frame.height, frame.width, 0, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

}  // namespace detail
}  // namespace Unigine
