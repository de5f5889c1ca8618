/*
 * Draws triangles into an off-screen colour and depth framebuffer with each triangle's id as its
 * colour, then turns the colour read back at one pixel into that id again. The constructor does
 * all the set-up in its own EGL context and leaves the program, vertex array, framebuffer and
 * depth state bound there; pick relies on that state and only clears, draws and reads. Call pick
 * only while error() is empty, since a failed constructor returns before the pixel buffer is
 * sized.
 */
#include "PlainGlIdDraw.h"

#include <GL/glew.h>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace bench {

namespace {

// The id travels in the fourth float, so the transform puts 1.0 in its place. A float holds whole
// numbers exactly up to 16,777,216, which covers the 24 bits the colour can carry.
const char* kVertexShader =
    "#version 430 core\n"
    "layout(location = 0) in vec4 vertex;\n"
    "uniform mat4 clip;\n"
    "flat out int id;\n"
    "void main() { gl_Position = clip * vec4(vertex.xyz, 1.0); id = int(vertex.w); }\n";
// Splits the id into three bytes, lowest in red: 70000 becomes (112, 17, 1). Alpha 255 marks a
// pixel as drawn.
const char* kFragmentShader =
    "#version 430 core\n"
    "flat in int id;\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(ivec3(id, id >> 8, id >> 16) & 255, 255) / 255.0; }\n";

// Does not look at the compile status: a shader that failed to compile makes the link fail, and
// the constructor checks that.
GLuint Compile(GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

// GLEW's function pointers must be loaded beforehand, as nothing here loads them. The new context
// stays current on the calling thread afterwards.
PlainGlIdDraw::PlainGlIdDraw(const IdTriangles& triangles, int width, int height, const float clip[16])
    : width_(width), height_(height), indexCount_(int(triangles.indices.size())) {
    // The surfaceless display the engine draws on (EGL hands out one display per platform).
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    display_ = getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                                  : EGL_NO_DISPLAY;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLint major = 0, minor = 0;
    // The API is bound before the context is created because EGL otherwise makes an OpenGL ES
    // context. Any failing step leaves context_ null for the check below.
    if (display_ != EGL_NO_DISPLAY && eglInitialize(display_, &major, &minor) && eglBindAPI(EGL_OPENGL_API))
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (!context_ || !eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        error_ = "no OpenGL 4.3 context of its own for the plain GL peer (EGL error " +
                 std::to_string(eglGetError()) + ")";
        return;
    }
    program_ = glCreateProgram();
    const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    // Attached shaders are only marked for deletion here and go away with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        error_ = "the plain GL id shader does not link";
        return;
    }
    glGenVertexArrays(1, &array_);
    // Bound before the buffers because the vertex array records the attribute layout and the index
    // buffer binding that pick draws with.
    glBindVertexArray(array_);
    glGenBuffers(2, buffers_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(triangles.vertices.size() * sizeof(float)),
                 triangles.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangles.indices.size() * sizeof(std::uint32_t)),
                 triangles.indices.data(), GL_STATIC_DRAW);
    glGenRenderbuffers(2, renderbuffers_);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers_[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT32F, width, height);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error_ = "the plain GL framebuffer is incomplete";
        return;
    }
    glUseProgram(program_);
    glUniformMatrix4fv(glGetUniformLocation(program_, "clip"), 1, GL_FALSE, clip);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Alpha 0 marks the background, which pick reports as 0.
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    pixels_.resize(std::size_t(width) * height * 4);
}

PlainGlIdDraw::~PlainGlIdDraw() {
    // The display is not terminated, because the engine draws on the same one. After a partly
    // failed constructor the unused names are 0, which the GL delete calls ignore.
    if (!context_) return;
    if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(2, renderbuffers_);
        glDeleteBuffers(2, buffers_);
        glDeleteVertexArrays(1, &array_);
        glDeleteProgram(program_);
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display_, context_);
}

// Redraws and reads back the whole view on each call, though one pixel is used. The coordinates
// are not checked and must lie inside the view; a result of 0 also stands for background.
std::int32_t PlainGlIdDraw::pick(int x, int y) {
    if (eglGetCurrentContext() != context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    // GL rows run from the bottom.
    const std::uint8_t* p = pixels_.data() + (std::size_t(height_ - 1 - y) * width_ + x) * 4;
    // Puts the bytes together again: 112 + 256 * 17 + 65536 * 1 = 70000.
    return p[3] == 255 ? p[0] + 256 * p[1] + 65536 * p[2] : 0;
}

}  // namespace bench
