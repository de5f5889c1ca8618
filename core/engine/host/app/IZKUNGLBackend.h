#pragma once

#include <string>

namespace Unigine {
class App;
}

namespace ZKSmartUnigine {

// The EGL work of the OpenGL host application, one call per step of its
// context life, so that the order of the steps, their results and their
// messages belong to the application and not to a driver. Each step keeps what
// it made until the matching release.
class IZKUNGLBackend {
public:
    enum class Load { Done, NoLibrary, NoFunction };
    enum class Config { Found, Failed, Empty };
    enum class Buffers { Made, NoRenderTarget, NoRenderTargetView, NoDepth, NoDepthView };
    // How frames reach the window, fixed by OpenDisplay.
    enum class Present { Window, ReadBack, Headless };

    // The library and its entry points, once per process; on failure the
    // library and, for a missing entry point, the function.
    virtual Load LoadLibraries(std::string& library, std::string& function) = 0;
    // An initialised display: on the window's X11 server, else surfaceless.
    virtual bool OpenDisplay(void* window) = 0;
    virtual Present GetPresent() const = 0;
    // An RGBA8 colour, 24-bit depth and 8-bit stencil configuration.
    virtual Config ChooseConfig() = 0;
    // An OpenGL 4.3 core context, with the debug flag when asked.
    virtual bool CreateContext(bool debug) = 0;
    // What frames are presented through: a window surface, an image on the
    // window, or nothing without a window; the context is then made current.
    virtual bool CreateSurface(void* window, int width, int height) = 0;
    virtual bool ResizeSurface(int width, int height) = 0;
    // The back buffer: a framebuffer with RGBA8 colour and depth-stencil (in
    // the window mode the window surface's own); a failure keeps nothing of it.
    virtual Buffers CreateBuffers(int width, int height) = 0;
    virtual void DestroyBuffers() = 0;
    // Makes the context current with the back buffer bound for drawing.
    virtual void BindBuffers() = 0;
    // Hands the display, context and surface to the engine (App::initGL).
    virtual int InitEngine(Unigine::App& app) = 0;
    // Shows the back buffer; vsync waits for a vertical blank.
    virtual bool PresentBuffers(bool vsync) = 0;
    virtual void DestroySurface() = 0;
    virtual void DestroyContext() = 0;
    virtual void CloseDisplay() = 0;
    virtual ~IZKUNGLBackend() = default;
};

}  // namespace ZKSmartUnigine
