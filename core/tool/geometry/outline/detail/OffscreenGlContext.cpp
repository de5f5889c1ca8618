/*
 * Opens an OpenGL 4.3 core context that needs neither window nor X server, and releases it again.
 * Create works down a chain of checks: the environment switch, a surfaceless display, the
 * surfaceless-context extension, a config, the context and last the GL entry points; it returns
 * false at the first that fails. The display and context are stored as soon as the context exists,
 * so the destructor also cleans up after a Create that fails later on.
 */
#include "core/tool/geometry/outline/detail/OffscreenGlContext.h"

#include <GL/glew.h>

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>

namespace ZKSmartTool {
namespace detail {
namespace {

bool eglDisabledByEnvironment()
{
    const char* value = std::getenv("ZK_NO_EGL");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

bool hasExtension(const char* extensions, const char* name)
{
    // eglQueryString returns null on failure, which counts here as having no extensions.
    if (extensions == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    // Only a whole word in the space-separated list counts: a name that is merely the start of a
    // longer one is passed over and the search goes on behind it.
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + length, name)) {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == ' ' || at[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

EGLDisplay openSurfacelessDisplay()
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor))
        return EGL_NO_DISPLAY;
    return display;
}

}  // namespace

OffscreenGlContext::~OffscreenGlContext()
{
    if (m_context == nullptr)
        return;
    // The display is shared by every EGL user of the process, so it is left initialised.
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
}

bool OffscreenGlContext::Create()
{
    if (eglDisabledByEnvironment())
        return false;
    EGLDisplay display = openSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
        return false;
    // EGL's default API is OpenGL ES, so without this call eglCreateContext would not make a
    // desktop OpenGL context.
    if (!eglBindAPI(EGL_OPENGL_API))
        return false;

    EGLConfig config = EGL_NO_CONFIG_KHR;
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint count = 0;
        // eglChooseConfig also succeeds when nothing matches, so the count must be checked too.
        if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
            return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,       4,
                                        EGL_CONTEXT_MINOR_VERSION,       3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return false;
    m_display = display;
    m_context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
        return false;

    // Debian's GLEW looks for a GLX display after loading the GL entry points;
    // under EGL it has none and reports GLEW_ERROR_NO_GLX_DISPLAY.
    glewExperimental = GL_TRUE;
    // GLEW loads its entry points from the current context, so this has to come after
    // eglMakeCurrent.
    const GLenum status = glewInit();
    return status == GLEW_OK || status == GLEW_ERROR_NO_GLX_DISPLAY;
}

}  // namespace detail
}  // namespace ZKSmartTool
