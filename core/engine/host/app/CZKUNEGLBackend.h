#pragma once

#include <vector>

#include "core/engine/host/app/IZKUNGLBackend.h"

namespace ZKSmartUnigine {

// EGL from "libEGL.so.1", loaded at run time. On an X11 window the frames go
// through a window surface of EGL's X11 platform (window present), or, when
// window surfaces are not allowed or EGL has no X11 platform, they are read
// back and put on the window with XPutImage (read-back present). Without a
// window (a null or unknown handle, no X server) the context is surfaceless
// and frames are only read with App::getFrame (headless).
class CZKUNEGLBackend : public IZKUNGLBackend {
public:
    explicit CZKUNEGLBackend(bool windowSurfaces = true) : m_windowSurfaces(windowSurfaces) {}
    ~CZKUNEGLBackend() override;

    Load LoadLibraries(std::string& library, std::string& function) override;
    bool OpenDisplay(void* window) override;
    Present GetPresent() const override { return m_present; }
    Config ChooseConfig() override;
    bool CreateContext(bool debug) override;
    bool CreateSurface(void* window, int width, int height) override;
    bool ResizeSurface(int width, int height) override;
    Buffers CreateBuffers(int width, int height) override;
    void DestroyBuffers() override;
    void BindBuffers() override;
    int InitEngine(Unigine::App& app) override;
    bool PresentBuffers(bool vsync) override;
    void DestroySurface() override;
    void DestroyContext() override;
    void CloseDisplay() override;

private:
    bool MakeCurrent();
    bool PutImage();

    bool m_windowSurfaces;
    Present m_present = Present::Headless;
    void* m_x11 = nullptr;  // Display*
    unsigned long m_window = 0;
    void* m_windowVisual = nullptr;  // Visual*
    int m_windowDepth = 0;
    void* m_display = nullptr;  // EGLDisplay
    void* m_config = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
    void* m_gc = nullptr;  // GC of the read-back present
    // The back buffer; in the window mode the window surface's own (framebuffer 0).
    bool m_buffers = false;
    unsigned m_framebuffer = 0, m_color = 0, m_depth = 0;
    int m_width = 0, m_height = 0;
    std::vector<unsigned char> m_pixels;
};

}  // namespace ZKSmartUnigine
