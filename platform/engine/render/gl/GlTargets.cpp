/*
 * Creates textures and framebuffers, and bundles those of one view into GlTargets. createGlTexture
 * and framebufferFor are the building blocks, and both leave what they made bound so that callers
 * can go on with it. GlTargets::create shares one set of textures among five framebuffers that
 * differ in which textures they write, so a pass chooses its outputs by binding one of them.
 * release frees the whole set.
 */
#include "platform/engine/render/gl/GlTargets.h"

namespace Unigine {
namespace detail {

// Leaves the scratch unit active, so code that binds textures for a draw must select its own unit
// afterwards.
void bindForChange(GLuint texture) {
    // A unit no draw uses.
    glActiveTexture(GL_TEXTURE0 + SCRATCH_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, texture);
}

GLuint createGlTexture(GLenum internalFormat, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    bindForChange(texture);
    // Storage is immutable with a single level: texels can be replaced, but another size or format
    // needs a new texture. The contents are undefined until written.
    glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, width, height);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// The caller owns the framebuffer and must delete it. It has no depth attachment, so depth tests
// have no effect in it.
GLuint framebufferFor(GLuint texture) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return framebuffer;
}

namespace {

// A framebuffer over depth and the colour textures given, each drawn by the
// fragment output of its place (0: none).
GLuint framebufferOver(GLuint depth, const GLuint (&colors)[4], bool& complete) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum buffers[4];
    for (int n = 0; n < 4; ++n) {
        const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + n);
        // Outputs keep their place when others are missing: for {color, 0, 0, mask} the mask is
        // still written by output 3, and outputs 1 and 2 are discarded.
        buffers[n] = colors[n] ? attachment : GL_NONE;
        if (colors[n]) glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, colors[n], 0);
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    glDrawBuffers(4, buffers);
    // Once false, complete stays false, so one flag covers a whole series of framebuffers.
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    return framebuffer;
}

}  // namespace

// Overwrites the names it holds, so an earlier set has to be released first. On false the objects
// made so far still exist and release frees them.
bool GlTargets::create(int w, int h, GLenum format) {
    width = w;
    height = h;
    colorFormat = format;
    color = createGlTexture(format, w, h);
    auxiliary = createGlTexture(GL_RGBA8, w, h);
    normal = createGlTexture(GL_RGBA8, w, h);
    depth = createGlTexture(GL_DEPTH_COMPONENT32F, w, h);
    // An integer texture can't be filtered linearly; the nearest filtering from createGlTexture
    // suits it.
    mask = createGlTexture(GL_R32UI, w, h);
    bool complete = true;
    framebuffer = framebufferOver(depth, {color, auxiliary, normal, mask}, complete);
    decalFramebuffer = framebufferOver(depth, {color, auxiliary, normal, 0}, complete);
    idFramebuffer = framebufferOver(depth, {color, 0, 0, 0}, complete);
    idMaskFramebuffer = framebufferOver(depth, {color, 0, 0, mask}, complete);
    colorFramebuffer = framebufferFor(color);
    // Checks colorFramebuffer, which framebufferFor has just left bound.
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return complete;
}

// GL ignores the name 0 when deleting, so targets holding no objects can be released too. The
// final reset drops the old names, which GL may hand out again.
void GlTargets::release() {
    const GLuint textures[] = {color, auxiliary, normal, depth, mask};
    glDeleteTextures(5, textures);
    const GLuint framebuffers[] = {framebuffer, decalFramebuffer, idFramebuffer, idMaskFramebuffer,
                                   colorFramebuffer};
    glDeleteFramebuffers(5, framebuffers);
    *this = GlTargets();
}

}  // namespace detail
}  // namespace Unigine
