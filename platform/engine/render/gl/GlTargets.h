#pragma once

#include <GL/glew.h>

namespace Unigine {
namespace detail {

// The buffers one view draws into: colour (RGBA8, 16F with hdr, 32F for float
// textures), auxiliary and normal RGBA8, depth 32F and the surfaces' 32-bit
// material masks, on one framebuffer. Decals draw through a second one without
// the masks, which they read. Id renders read colour only back, so they draw
// into colour and depth alone, with the masks only when decals test them.
// Passes that read the depth draw into colour alone.
struct GlTargets {
    int width = 0, height = 0;
    GLenum colorFormat = GL_RGBA8;
    GLuint framebuffer = 0, decalFramebuffer = 0;
    GLuint idFramebuffer = 0, idMaskFramebuffer = 0;
    GLuint colorFramebuffer = 0;
    GLuint color = 0, auxiliary = 0, normal = 0, depth = 0, mask = 0;

    bool create(int w, int h, GLenum format);
    void release();
};

// The draw buffer the material masks are written to and cleared through.
constexpr GLint MASK_DRAW_BUFFER = 3;
constexpr GLenum SCRATCH_TEXTURE_UNIT = 15;

// A 2D texture with nearest filtering and clamped edges (bound to the scratch unit).
GLuint createGlTexture(GLenum internalFormat, int width, int height);
// Binds the texture to the scratch unit, for changing it without replacing a
// texture bound for drawing.
void bindForChange(GLuint texture);
// A framebuffer drawing into one colour texture.
GLuint framebufferFor(GLuint texture);

}  // namespace detail
}  // namespace Unigine
