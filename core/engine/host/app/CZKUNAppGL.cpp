/*
 * Drives a graphics backend through the life of a context: display, configuration, context,
 * surface, buffers, then the engine's own start on them. One flag per stage records what exists,
 * so Release can undo a partial start as well as a full one. Rendering binds the back buffer
 * first, and resizing replaces only the buffers while the context stays. The constructor must have
 * loaded the libraries before createContext can succeed.
 */
#include "core/engine/host/app/CZKUNAppGL.h"

#include <string>

#include "core/engine/host/app/CZKUNEGLBackend.h"

namespace ZKSmartUnigine {

using Backend = IZKUNGLBackend;

// A null backend is replaced by the EGL one, so m_backend is set from here on. LoadLibraries fills
// the two strings for the messages. Only the Done case sets m_loaded and returns before the fatal
// log.
CZKUNAppGL::CZKUNAppGL(IZKUNAppCall* host, std::unique_ptr<IZKUNGLBackend> backend)
    : CZKUNApp(host), m_backend(backend ? std::move(backend) : std::make_unique<CZKUNEGLBackend>()) {
    std::string library, function;
    switch (m_backend->LoadLibraries(library, function)) {
        case Backend::Load::Done:
            m_loaded = true;
            return;
        case Backend::Load::NoLibrary:
            Unigine::Log::error("D3D11Wrapper::init(): can't load \"%s\" library\n", library.c_str());
            break;
        case Backend::Load::NoFunction:
            Unigine::Log::error("D3D11Wrapper::init(): can't find \"%s\" function in \"%s\" library\n",
                                function.c_str(), library.c_str());
            break;
    }
    Unigine::Log::fatal("D3D11AppQt::D3D11AppQt(): can't initialize Direct3D11 wrapper\n");
}

int CZKUNAppGL::createContext() {
    void* window = getHandle();
    // A second call starts afresh: the engine's side is shut down and the flags are cleared before
    // a new display is opened.
    if (m_device) destroyContext();
    // Without the library there is nothing to make a display with.
    if (!m_loaded || !m_backend->OpenDisplay(window)) {
        Unigine::Log::error("D3D11AppQt::create_context(): CreateDXGIFactory(): failed\n");
        return 0;
    }
    // Each flag is raised right after its stage succeeds. If CreateContext fails, for example,
    // only m_display is set and Release just closes the display.
    m_display = true;
    switch (m_backend->ChooseConfig()) {
        case Backend::Config::Found:
            break;
        case Backend::Config::Failed:
            Unigine::Log::error("D3D11AppQt::create_context(): EnumAdapters(): failed\n");
            Release();
            return 0;
        case Backend::Config::Empty:
            Unigine::Log::error("D3D11AppQt::create_context(): can't find adapter\n");
            Release();
            return 0;
    }
    // With the debug flag first, then without it.
    if (!m_backend->CreateContext(true) && !m_backend->CreateContext(false)) {
        Unigine::Log::error("D3D11AppQt::create_context(): D3D11CreateDevice(): failed\n");
        Release();
        return 0;
    }
    m_device = true;
    if (!m_backend->CreateSurface(window, getWidth(), getHeight())) {
        Unigine::Log::error("D3D11AppWindow::create_context(): CreateSwapChain(): failed\n");
        Release();
        return 0;
    }
    m_surface = true;
    if (!CreateBuffers()) {
        Unigine::Log::error("D3D11AppQt::create_context(): create_buffers(): failed\n");
        Release();
        return 0;
    }
    // Comes last because the engine is given the finished display, context and surface, with the
    // back buffer already bound by CreateBuffers.
    return m_backend->InitEngine(*this) ? 1 : 0;
}

void CZKUNAppGL::destroyContext() {
    DestroyBuffers();
    // The engine lets go of its GL side while the context still exists, so this must precede
    // Release. The second DestroyBuffers inside Release then finds m_buffers false and does
    // nothing.
    if (m_device) shutdownGL();
    Release();
}

int CZKUNAppGL::resizeWindow() {
    if (!m_surface) return 0;
    // The old buffers have the old size and go before the new ones are made. The result is that of
    // CreateBuffers; a failed ResizeSurface is only logged.
    DestroyBuffers();
    if (!m_backend->ResizeSurface(getWidth(), getHeight()))
        Unigine::Log::error("D3D11AppQt::resize_window(): can't resize swap chain\n");
    return CreateBuffers();
}

void CZKUNAppGL::render() {
    if (!m_device) return;
    // Binds our back buffer first, because the engine or other code may have left another
    // framebuffer bound since the last frame.
    m_backend->BindBuffers();
    Unigine::App::render();
}

int CZKUNAppGL::swapWindow() {
    if (!m_device || !m_surface) return 0;
    return m_backend->PresentBuffers((getFlags() & VSYNC) != 0) ? 1 : 0;
}

int CZKUNAppGL::CreateBuffers() {
    if (!m_surface) return 0;
    // A successful call leaves the new buffers bound for drawing. On failure m_buffers stays
    // false, so DestroyBuffers has nothing to undo.
    switch (m_backend->CreateBuffers(getWidth(), getHeight())) {
        case Backend::Buffers::Made:
            m_buffers = true;
            m_backend->BindBuffers();
            return 1;
        case Backend::Buffers::NoRenderTarget:
            Unigine::Log::error("D3D11AppQt::create_buffers(): can't get render target\n");
            return 0;
        case Backend::Buffers::NoRenderTargetView:
            Unigine::Log::error("D3D11AppQt::create_buffers(): can't create render target view\n");
            return 0;
        case Backend::Buffers::NoDepth:
        case Backend::Buffers::NoDepthView:
            return 0;
    }
    return 0;
}

void CZKUNAppGL::DestroyBuffers() {
    if (!m_buffers) return;
    m_backend->DestroyBuffers();
    m_buffers = false;
}

// Undoes the stages in reverse order, since surface and context both need the display. It can be
// called in any state, and m_loaded is kept so that createContext can be tried again.
void CZKUNAppGL::Release() {
    DestroyBuffers();
    if (m_surface) m_backend->DestroySurface();
    if (m_device) m_backend->DestroyContext();
    if (m_display) m_backend->CloseDisplay();
    m_surface = m_device = m_display = false;
}

}  // namespace ZKSmartUnigine
