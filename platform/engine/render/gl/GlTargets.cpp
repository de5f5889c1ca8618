#include "platform/engine/render/gl/GlTargets.h"

#include <initializer_list>

namespace Unigine {
namespace detail {

GLuint createGlTexture(GLenum internalFormat, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A unit no draw uses, so that making a texture never replaces one bound for drawing.
    glActiveTexture(GL_TEXTURE0 + SCRATCH_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint framebufferFor(GLuint texture) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return framebuffer;
}

bool GlTargets::create(int w, int h, GLenum format) {
    width = w;
    height = h;
    colorFormat = format;
    color = createGlTexture(format, w, h);
    auxiliary = createGlTexture(GL_RGBA8, w, h);
    normal = createGlTexture(GL_RGBA8, w, h);
    depth = createGlTexture(GL_DEPTH_COMPONENT32F, w, h);
    mask = createGlTexture(GL_R32UI, w, h);
    bool complete = true;
    for (GLuint* made : {&framebuffer, &decalFramebuffer}) {
        const bool withMask = made == &framebuffer;
        glGenFramebuffers(1, made);
        glBindFramebuffer(GL_FRAMEBUFFER, *made);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, auxiliary, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_TEXTURE_2D, normal, 0);
        if (withMask) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT3, GL_TEXTURE_2D, mask, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                  GL_COLOR_ATTACHMENT3};
        glDrawBuffers(withMask ? 4 : 3, buffers);
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return complete;
}

void GlTargets::release() {
    const GLuint textures[] = {color, auxiliary, normal, depth, mask};
    glDeleteTextures(5, textures);
    const GLuint framebuffers[] = {framebuffer, decalFramebuffer};
    glDeleteFramebuffers(2, framebuffers);
    *this = GlTargets();
}

}  // namespace detail
}  // namespace Unigine
