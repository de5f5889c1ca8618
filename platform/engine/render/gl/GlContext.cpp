/*
 * Opens OpenGL over EGL and keeps one context in use at a time. createSurfaceless and adopt both
 * fill display_, context_ and surface_, then end in finishSetup, which makes the context current,
 * loads the entry points and sets depth range and debug output. The engine's own handles are also
 * kept in ownDisplay_ and ownContext_, so dropHost can fall back to them when a host's context
 * goes. makeCurrent has to succeed before GL calls are made.
 */
#include "platform/engine/render/gl/GlContext.h"

#include <GL/glew.h>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "platform/engine/Base.h"

namespace Unigine {
namespace detail {

namespace {

// Matches whole words of a space-separated list: "EGL_KHR_image" is not found in
// "EGL_KHR_image_base", because the character after the match is '_', and the search goes on
// behind it. A null list counts as empty.
bool hasExtension(const char* extensions, const char* name) {
    if (!extensions) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

// Messages of other types, such as performance hints, are dropped.
void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message,
                               const void*) {
    if (type == GL_DEBUG_TYPE_ERROR) Log::error("OpenGL: %s", message);
}

EGLContext createContext(EGLDisplay display, EGLConfig config) {
    // With the debug flag first; some drivers refuse it.
    for (const bool debug : {true, false}) {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     4,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_CONTEXT_OPENGL_DEBUG,
                                     debug ? EGL_TRUE : EGL_FALSE,
                                     EGL_NONE};
        EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        if (context != EGL_NO_CONTEXT) return context;
    }
    return EGL_NO_CONTEXT;
}

}  // namespace

bool GlContext::createSurfaceless(std::string& reason) {
    // Set before the first check, so a failed attempt counts too and makeCurrent does not repeat
    // it on later calls.
    ownTried_ = true;
    // Extensions of EGL itself are asked for without a display; where EGL cannot answer that, the
    // string is null and counts as missing.
    if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless")) {
        reason = "EGL has no surfaceless platform";
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        reason = "no EGL display";
        return false;
    }
    // EGL starts with OpenGL ES as the bound API, so without this call eglCreateContext would not
    // make a desktop context.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        reason = "EGL cannot bind OpenGL";
        return false;
    }
    // With EGL_KHR_no_config_context the context needs no config; otherwise the first config able
    // to render OpenGL is taken.
    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
            reason = "no EGL config";
            return false;
        }
    }
    EGLContext context = createContext(display, config);
    if (context == EGL_NO_CONTEXT) {
        reason = "no OpenGL 4.3 core context";
        return false;
    }
    ownDisplay_ = display_ = display;
    ownContext_ = context_ = context;
    // With no surface there is no default framebuffer to draw to, so drawing has to go to
    // framebuffer objects.
    surface_ = EGL_NO_SURFACE;
    return finishSetup(reason);
}

bool GlContext::adopt(void* display, void* context, void* surface, std::string& reason) {
    if (!display || !context) {
        reason = "no display or context";
        return false;
    }
    display_ = display;
    context_ = context;
    surface_ = surface;
    if (finishSetup(reason)) return true;
    dropHost();
    return false;
}

void GlContext::dropHost() {
    // Equal also when both are null, so there is nothing to drop then either.
    if (context_ == ownContext_) return;
    // Only unbinds the host's context if this thread has it current. The own context is not bound
    // here; the next makeCurrent does that.
    if (eglGetCurrentContext() == context_)
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    display_ = ownDisplay_;
    context_ = ownContext_;
    surface_ = EGL_NO_SURFACE;
}

bool GlContext::makeCurrent() {
    if (!context_) {
        std::string reason;
        // createSurfaceless comes back here through finishSetup, but context_ is set by then, so
        // the nesting ends after one level.
        return !ownTried_ && createSurfaceless(reason);
    }
    // Compares the context alone, so surfaces already bound with it stay bound.
    if (eglGetCurrentContext() == context_) return true;
    return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

bool GlContext::finishSetup(std::string& reason) {
    if (!makeCurrent()) {
        reason = "eglMakeCurrent failed";
        return false;
    }
    if (!glewLoaded_) {
        // Debian's GLEW looks for a GLX display after loading the entry points and
        // reports GLEW_ERROR_NO_GLX_DISPLAY under EGL: that is success here.
        glewExperimental = GL_TRUE;
        const GLenum status = glewInit();
        if (status != GLEW_OK && status != GLEW_ERROR_NO_GLX_DISPLAY) {
            reason = "GLEW cannot load OpenGL";
            return false;
        }
        glewLoaded_ = true;
    }
    glGetError();  // GLEW may leave one behind
    if (!GLEW_VERSION_4_3) {
        reason = "OpenGL 4.3 is missing";
        return false;
    }
    // Depth 0..1 for the reversed depth of the targets.
    if (GLEW_ARB_clip_control) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output runs the callback inside the GL call that caused the message, so a
    // breakpoint in it shows the caller.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onDebugMessage, nullptr);
    return true;
}

}  // namespace detail
}  // namespace Unigine
