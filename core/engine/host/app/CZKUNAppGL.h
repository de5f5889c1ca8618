#pragma once

#include <memory>

#include "core/engine/host/app/CZKUNApp.h"
#include "core/engine/host/app/IZKUNGLBackend.h"

namespace ZKSmartUnigine {

// The engine on the host's window through OpenGL: makes the EGL display,
// context, present surface and back buffer, hands them to the engine, follows
// resizes and presents frames. Every failure is logged with its own message
// and answered 0.
class CZKUNAppGL : public CZKUNApp {
public:
    // Loads the backend's libraries (the EGL one by default).
    explicit CZKUNAppGL(IZKUNAppCall* host, std::unique_ptr<IZKUNGLBackend> backend = nullptr);

    // 1 when the engine draws on the host window (a context there is destroyed first).
    int createContext() override;
    void destroyContext() override;
    // Remakes the back buffer at the host's size; 0 before any context.
    int resizeWindow() override;
    void render() override;
    int swapWindow() override;

    IZKUNGLBackend::Present GetPresent() const { return m_backend->GetPresent(); }

private:
    int CreateBuffers();
    void DestroyBuffers();
    void Release();

    std::unique_ptr<IZKUNGLBackend> m_backend;
    bool m_loaded = false;
    bool m_display = false;
    bool m_device = false;
    bool m_surface = false;
    bool m_buffers = false;
};

}  // namespace ZKSmartUnigine
