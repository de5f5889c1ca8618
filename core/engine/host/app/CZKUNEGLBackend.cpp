/*
 * Gives the engine an OpenGL context through EGL and brings its frames to an X11 window in one of
 * three ways. OpenDisplay picks the way: draw straight into a window surface, draw offscreen and
 * copy the pixels to the window, or draw offscreen with nothing to show. The later steps branch on
 * that choice, held in m_present. The calls build on each other: libraries, display, config,
 * context, surface, buffers, and teardown runs backwards. The entry points are shared by the
 * process, while display, context and buffers belong to each backend object.
 */
#include "core/engine/host/app/CZKUNEGLBackend.h"

// Before Xlib, whose macros (None, Status, Bool) would reach into it.
#include "platform/engine/App.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ZKSmartUnigine {

namespace {

const char* const LIBRARY = "libEGL.so.1";

// The entry points, resolved once per process and kept.
struct Egl {
    // Set only when every entry point was found, so a true value means all the pointers below can
    // be called.
    bool loaded = false;
    PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
    PFNEGLQUERYSTRINGPROC queryString = nullptr;
    // An extension function, so it is looked up through eglGetProcAddress and not as a symbol of
    // the library like the others.
    PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLTERMINATEPROC terminate = nullptr;
    PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
    PFNEGLGETCONFIGATTRIBPROC getConfigAttrib = nullptr;
    PFNEGLBINDAPIPROC bindAPI = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
    PFNEGLCREATEPLATFORMWINDOWSURFACEPROC createWindowSurface = nullptr;
    PFNEGLDESTROYSURFACEPROC destroySurface = nullptr;
    PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
    PFNEGLGETCURRENTCONTEXTPROC getCurrentContext = nullptr;
    PFNEGLSWAPINTERVALPROC swapInterval = nullptr;
    PFNEGLSWAPBUFFERSPROC swapBuffers = nullptr;
};

// One table for all backends in the process. LoadLibraries writes it; the other methods only read
// it.
Egl& egl() {
    static Egl entries;
    return entries;
}

// The few OpenGL calls of the back buffer, from the EGL library.
struct Gl {
    PFNGLGETERRORPROC getError;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLREADBUFFERPROC readBuffer;
    PFNGLREADPIXELSPROC readPixels;
    PFNGLPIXELSTOREIPROC pixelStorei;
};

// Filled on first use through eglGetProcAddress, so LoadLibraries must have succeeded before. The
// callers here also make the context current first.
const Gl& gl() {
    static const Gl entries = [] {
        auto get = [](const char* name) { return egl().getProcAddress(name); };
        Gl g;
        g.getError = reinterpret_cast<PFNGLGETERRORPROC>(get("glGetError"));
        g.genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(get("glGenFramebuffers"));
        g.deleteFramebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(get("glDeleteFramebuffers"));
        g.bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(get("glBindFramebuffer"));
        g.checkFramebufferStatus =
            reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(get("glCheckFramebufferStatus"));
        g.genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(get("glGenRenderbuffers"));
        g.deleteRenderbuffers = reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(get("glDeleteRenderbuffers"));
        g.bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(get("glBindRenderbuffer"));
        g.renderbufferStorage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(get("glRenderbufferStorage"));
        g.framebufferRenderbuffer =
            reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(get("glFramebufferRenderbuffer"));
        g.readBuffer = reinterpret_cast<PFNGLREADBUFFERPROC>(get("glReadBuffer"));
        g.readPixels = reinterpret_cast<PFNGLREADPIXELSPROC>(get("glReadPixels"));
        g.pixelStorei = reinterpret_cast<PFNGLPIXELSTOREIPROC>(get("glPixelStorei"));
        return g;
    }();
    return entries;
}

// Matches whole names in a space-separated list, because a plain substring search would accept a
// longer name. Looking for EGL_KHR_platform_x11 in "EGL_KHR_platform_x11_more
// EGL_KHR_platform_x11", the first hit is followed by '_' and refused, and the second ends the
// string and counts. A null list has no extensions.
bool hasExtension(const char* extensions, const char* name) {
    if (!extensions) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
    return false;
}

// Depth in bits of an X visual id, or 0 when the server has no such visual. The list Xlib returns
// is ours to free, so the depth is read out first.
int visualDepth(Display* x11, EGLint visual) {
    XVisualInfo wanted = {};
    wanted.visualid = static_cast<VisualID>(visual);
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(x11, VisualIDMask, &wanted, &count);
    const int depth = found && count > 0 ? found->depth : 0;
    if (found) XFree(found);
    return depth;
}

// Whether the window exists on the server, without Xlib's default handler
// ending the process on an unknown id.
bool windowVisual(Display* x11, Window window, Visual*& visual, int& depth) {
    // Static because Xlib takes a plain function pointer and the handler can capture nothing. It
    // is reset on each call, or one bad window would fail all later ones.
    static bool failed = false;
    failed = false;
    // Errors of earlier requests are delivered now, to the handler they belong to, and not
    // mistaken for a missing window.
    XSync(x11, False);
    auto previous = XSetErrorHandler([](Display*, XErrorEvent*) {
        failed = true;
        return 0;
    });
    XWindowAttributes attributes;
    const Status status = XGetWindowAttributes(x11, window, &attributes);
    // Waits for the server once more, so that a late error still reaches our handler before the
    // previous one is put back.
    XSync(x11, False);
    XSetErrorHandler(previous);
    if (!status || failed) return false;
    visual = attributes.visual;
    depth = attributes.depth;
    return true;
}

}  // namespace

// Same order as a normal teardown: deleting buffers needs the context, and surface and context
// need the display. Each step copes with having nothing to release, so this also works after a
// partial start.
CZKUNEGLBackend::~CZKUNEGLBackend() {
    DestroyBuffers();
    DestroySurface();
    DestroyContext();
    CloseDisplay();
}

// Later backends in the process return at once and leave both strings as they were. On failure
// library names the file, and function the first entry point that was missing.
IZKUNGLBackend::Load CZKUNEGLBackend::LoadLibraries(std::string& library, std::string& function) {
    Egl& e = egl();
    if (e.loaded) return Load::Done;
    library = LIBRARY;
    void* module = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!module) return Load::NoLibrary;
    const auto find = [&](auto& entry, const char* name) {
        // The target type is taken from the field itself, so each symbol is cast to the type its
        // entry is declared with.
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(module, name));
        if (!entry && function.empty()) function = name;
    };
    find(e.getProcAddress, "eglGetProcAddress");
    find(e.queryString, "eglQueryString");
    find(e.initialize, "eglInitialize");
    find(e.terminate, "eglTerminate");
    find(e.chooseConfig, "eglChooseConfig");
    find(e.getConfigAttrib, "eglGetConfigAttrib");
    find(e.bindAPI, "eglBindAPI");
    find(e.createContext, "eglCreateContext");
    find(e.destroyContext, "eglDestroyContext");
    find(e.createWindowSurface, "eglCreatePlatformWindowSurface");
    find(e.destroySurface, "eglDestroySurface");
    find(e.makeCurrent, "eglMakeCurrent");
    find(e.getCurrentContext, "eglGetCurrentContext");
    find(e.swapInterval, "eglSwapInterval");
    find(e.swapBuffers, "eglSwapBuffers");
    // Only when all symbols were found is getProcAddress known to be non-null and fit to call.
    if (function.empty()) {
        e.getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(e.getProcAddress("eglGetPlatformDisplayEXT"));
        if (!e.getPlatformDisplay) function = "eglGetPlatformDisplayEXT";
    }
    // The module stays loaded for the process.
    if (!function.empty()) return Load::NoFunction;
    e.loaded = true;
    return Load::Done;
}

// Chooses how frames will be shown. No window, or one the X server does not know, gives Headless.
// A live window with an X11 EGL display gives Window. A live window without one, or with
// m_windowSurfaces off, gives ReadBack. On failure everything opened here is closed again and
// false is returned.
bool CZKUNEGLBackend::OpenDisplay(void* window) {
    const Egl& e = egl();
    if (!e.loaded) return false;
    // Asked without a display, which yields the client extensions: they tell which platforms a
    // display can be made for. The answer may be null, which hasExtension accepts.
    const char* client = e.queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    m_present = Present::Headless;
    m_window = reinterpret_cast<uintptr_t>(window);
    if (m_window) m_x11 = XOpenDisplay(nullptr);
    Visual* visual = nullptr;
    // Fills the window's visual and depth, which ChooseConfig and PutImage need later. If the
    // window cannot be queried the connection is dropped, and the null m_x11 leads to Headless
    // below.
    if (m_x11 && !windowVisual(static_cast<Display*>(m_x11), m_window, visual, m_windowDepth)) {
        XCloseDisplay(static_cast<Display*>(m_x11));
        m_x11 = nullptr;
    }
    m_windowVisual = visual;
    EGLDisplay display = EGL_NO_DISPLAY;
    if (m_x11 && m_windowSurfaces &&
        (hasExtension(client, "EGL_KHR_platform_x11") || hasExtension(client, "EGL_EXT_platform_x11"))) {
        display = e.getPlatformDisplay(EGL_PLATFORM_X11_KHR, m_x11, nullptr);
        if (display != EGL_NO_DISPLAY) m_present = Present::Window;
    }
    // Either no window display was wanted or it could not be had. The surfaceless platform needs
    // no window system, and an open X connection is kept for copying frames.
    if (display == EGL_NO_DISPLAY) {
        if (m_x11) m_present = Present::ReadBack;
        display = e.getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !e.initialize(display, &major, &minor)) {
        CloseDisplay();
        return false;
    }
    m_display = display;
    return true;
}

IZKUNGLBackend::Config CZKUNEGLBackend::ChooseConfig() {
    const Egl& e = egl();
    // The surface type is stated even when it is 0, since EGL would otherwise default to asking
    // for window support, which an offscreen display need not offer. The colour, depth and stencil
    // sizes are minimums.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             m_present == Present::Window ? EGL_WINDOW_BIT : 0,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_STENCIL_SIZE,
                             8,
                             EGL_NONE};
    EGLConfig configs[64];
    EGLint count = 0;
    if (!e.chooseConfig(m_display, wanted, configs, 64, &count)) return Config::Failed;
    if (count < 1) return Config::Empty;
    // EGL returns its matches sorted, so the first is its preferred one. That is enough when no
    // window has to fit.
    m_config = configs[0];
    // A window surface needs the window's visual, or one of its depth.
    if (m_present == Present::Window) {
        m_config = nullptr;
        // Fallback for when no config has the window's exact visual. With a window of visual 0x21
        // and depth 24, and configs of visuals 0x22 and 0x21 both of depth 24, the first is
        // remembered here, then the second matches exactly, ends the loop and is used.
        EGLConfig sameDepth = nullptr;
        for (EGLint i = 0; i < count && !m_config; ++i) {
            EGLint visual = 0;
            e.getConfigAttrib(m_display, configs[i], EGL_NATIVE_VISUAL_ID, &visual);
            if (static_cast<VisualID>(visual) == XVisualIDFromVisual(static_cast<Visual*>(m_windowVisual)))
                m_config = configs[i];
            if (!sameDepth && visualDepth(static_cast<Display*>(m_x11), visual) == m_windowDepth) sameDepth = configs[i];
        }
        if (!m_config) m_config = sameDepth;
        if (!m_config) return Config::Empty;
    }
    return Config::Found;
}

bool CZKUNEGLBackend::CreateContext(bool debug) {
    const Egl& e = egl();
    // EGL creates contexts for the API bound to the thread, which is OpenGL ES unless told
    // otherwise.
    if (!e.bindAPI(EGL_OPENGL_API)) return false;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_CONTEXT_OPENGL_DEBUG,
                                 debug ? EGL_TRUE : EGL_FALSE,
                                 EGL_NONE};
    // Asks for a 4.3 core context sharing with no other. m_context is written only on success, so
    // the caller can try again without the debug flag.
    EGLContext context = e.createContext(m_display, m_config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return false;
    m_context = context;
    return true;
}

bool CZKUNEGLBackend::CreateSurface(void* window, int width, int height) {
    const Egl& e = egl();
    m_width = width;
    m_height = height;
    if (m_present == Present::Window) {
        // The platform variant of this EGL call takes a pointer to the X11 window id, not the id
        // itself, hence the local.
        Window native = reinterpret_cast<uintptr_t>(window);
        EGLSurface surface = e.createWindowSurface(m_display, m_config, &native, nullptr);
        if (surface == EGL_NO_SURFACE) return false;
        m_surface = surface;
    } else if (m_present == Present::ReadBack) {
        // Read-back needs no EGL surface, only a graphics context for XPutImage.
        m_gc = XCreateGC(static_cast<Display*>(m_x11), m_window, 0, nullptr);
        if (!m_gc) return false;
    }
    // Without a window surface m_surface is null and the context becomes current with no surface
    // at all. If that is refused, the surface or graphics context just made is given back.
    if (MakeCurrent()) return true;
    DestroySurface();
    return false;
}

bool CZKUNEGLBackend::ResizeSurface(int width, int height) {
    // A window surface follows its window; the read-back image is made per frame.
    m_width = width;
    m_height = height;
    return true;
}

IZKUNGLBackend::Buffers CZKUNEGLBackend::CreateBuffers(int width, int height) {
    // A minimised or not yet sized window can report 0, for which there is nothing to allocate.
    if (width <= 0 || height <= 0 || !MakeCurrent()) return Buffers::NoRenderTarget;
    // The window surface has colour and depth-stencil of the config chosen and
    // follows its window: the engine draws its frames straight into it, with
    // no copy to make at each present.
    if (m_present == Present::Window) {
        m_width = width;
        m_height = height;
        m_buffers = true;
        return Buffers::Made;
    }
    const Gl& g = gl();
    // Takes an error left by earlier calls, so the check below speaks of this allocation.
    g.getError();
    g.genRenderbuffers(1, &m_color);
    g.bindRenderbuffer(GL_RENDERBUFFER, m_color);
    g.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    if (!m_color || g.getError() != GL_NO_ERROR) {
        DestroyBuffers();
        return Buffers::NoRenderTarget;
    }
    g.genFramebuffers(1, &m_framebuffer);
    g.bindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    g.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
    // Checked with colour alone first, so that a failure here can be told from one caused by the
    // depth-stencil buffer further down.
    if (g.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DestroyBuffers();
        return Buffers::NoRenderTargetView;
    }
    g.genRenderbuffers(1, &m_depth);
    g.bindRenderbuffer(GL_RENDERBUFFER, m_depth);
    g.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    if (!m_depth || g.getError() != GL_NO_ERROR) {
        DestroyBuffers();
        return Buffers::NoDepth;
    }
    // One renderbuffer serves both depth and stencil, so a single attachment covers the two.
    g.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    if (g.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        DestroyBuffers();
        return Buffers::NoDepthView;
    }
    m_width = width;
    m_height = height;
    // Raised last: PresentBuffers refuses to work until a complete set exists.
    m_buffers = true;
    return Buffers::Made;
}

void CZKUNEGLBackend::DestroyBuffers() {
    // Cleared before the early return, because in Window mode the buffers count as made although
    // there are no GL objects to delete.
    m_buffers = false;
    if (!m_framebuffer && !m_color && !m_depth) return;
    if (MakeCurrent()) {
        const Gl& g = gl();
        g.bindFramebuffer(GL_FRAMEBUFFER, 0);
        // After a failed CreateBuffers some of these ids may still be 0, which GL ignores when
        // deleting.
        g.deleteFramebuffers(1, &m_framebuffer);
        g.deleteRenderbuffers(1, &m_color);
        g.deleteRenderbuffers(1, &m_depth);
    }
    m_framebuffer = m_color = m_depth = 0;
}

void CZKUNEGLBackend::BindBuffers() {
    // In Window mode m_framebuffer is 0, which is the default framebuffer and thus the window
    // surface.
    if (MakeCurrent()) gl().bindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
}

int CZKUNEGLBackend::InitEngine(Unigine::App& app) {
    return app.initGL(m_display, m_context, m_surface ? m_surface : EGL_NO_SURFACE, 0);
}

bool CZKUNEGLBackend::PresentBuffers(bool vsync) {
    if (!m_buffers || !MakeCurrent()) return false;
    const Egl& e = egl();
    switch (m_present) {
        case Present::Window:
            // The interval applies to the surface current on this thread, so it is set after
            // MakeCurrent and before the swap: 1 waits for a vertical blank, 0 does not.
            e.swapInterval(m_display, vsync ? 1 : 0);
            return e.swapBuffers(m_display, m_surface) == EGL_TRUE;
        case Present::ReadBack:
            return PutImage();
        case Present::Headless:
            // There is no window to update, so a finished frame counts as presented.
            return true;
    }
    return false;
}

// Copies the offscreen frame to the window through main memory. A row takes four bytes per pixel,
// so 800 pixels give 3200 bytes.
bool CZKUNEGLBackend::PutImage() {
    const Gl& g = gl();
    const size_t row = size_t(m_width) * 4;
    m_pixels.resize(row * size_t(m_height));
    // Only the read binding changes; the draw binding stays as the engine or BindBuffers left it.
    g.bindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    g.readBuffer(GL_COLOR_ATTACHMENT0);
    g.pixelStorei(GL_PACK_ALIGNMENT, 1);
    g.readPixels(0, 0, m_width, m_height, GL_BGRA, GL_UNSIGNED_BYTE, m_pixels.data());
    // GL rows go bottom up, the window's top down.
    std::vector<unsigned char> flipped(m_pixels.size());
    // With a height of 3, target row 0 takes source row 2, row 1 stays in place and row 2 takes
    // source row 0.
    for (int y = 0; y < m_height; ++y)
        std::memcpy(&flipped[size_t(y) * row], &m_pixels[size_t(m_height - 1 - y) * row], row);
    m_pixels.swap(flipped);
    Display* x11 = static_cast<Display*>(m_x11);
    XImage* image = XCreateImage(x11, static_cast<Visual*>(m_windowVisual), unsigned(m_windowDepth), ZPixmap, 0,
                                 reinterpret_cast<char*>(m_pixels.data()), unsigned(m_width), unsigned(m_height),
                                 32, int(row));
    if (!image) return false;
    XPutImage(x11, m_window, static_cast<GC>(m_gc), image, 0, 0, 0, 0, unsigned(m_width), unsigned(m_height));
    image->data = nullptr;  // the pixels stay ours
    XDestroyImage(image);
    // Requests wait in Xlib's buffer, and no event loop here would send them on this connection.
    XFlush(x11);
    return true;
}

void CZKUNEGLBackend::DestroySurface() {
    const Egl& e = egl();
    // The m_display test comes first, so that a backend that never opened a display does not call
    // an entry point that may not be loaded. Releasing the context lets EGL destroy the surface
    // now and not when it stops being current.
    if (m_display && e.getCurrentContext() == m_context)
        e.makeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface) e.destroySurface(m_display, m_surface);
    if (m_gc) XFreeGC(static_cast<Display*>(m_x11), static_cast<GC>(m_gc));
    m_surface = nullptr;
    m_gc = nullptr;
}

void CZKUNEGLBackend::DestroyContext() {
    const Egl& e = egl();
    if (!m_context) return;
    // EGL puts off destroying a context that is still current, so it is released first.
    if (e.getCurrentContext() == m_context) e.makeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    e.destroyContext(m_display, m_context);
    m_context = nullptr;
}

void CZKUNEGLBackend::CloseDisplay() {
    // The surfaceless display is the engine's own as well: only the X11 one ends here.
    if (m_display && m_present == Present::Window) egl().terminate(m_display);
    m_display = nullptr;
    // A config is only meaningful with the display it came from, so it is dropped too.
    m_config = nullptr;
    if (m_x11) XCloseDisplay(static_cast<Display*>(m_x11));
    m_x11 = nullptr;
}

bool CZKUNEGLBackend::MakeCurrent() {
    const Egl& e = egl();
    if (!m_context) return false;
    // Comparing the context alone is enough, because DestroySurface releases the context before it
    // drops the surface. The next call then binds whatever m_surface is by that time.
    if (e.getCurrentContext() == m_context) return true;
    return e.makeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
}

}  // namespace ZKSmartUnigine
