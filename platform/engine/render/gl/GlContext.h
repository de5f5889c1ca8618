#pragma once

#include <string>

namespace Unigine {
namespace detail {

// The EGL context the renderer draws with: its own surfaceless OpenGL 4.3 core
// context on the Mesa surfaceless platform, or one a host hands over. GLEW is
// loaded once; GL_KHR_debug errors are logged as "OpenGL: ..." errors.
class GlContext {
public:
    // The engine's own context; false with the reason when EGL or OpenGL 4.3 is missing.
    bool createSurfaceless(std::string& reason);
    // Draws with the host's context from now on (not owned).
    bool adopt(void* display, void* context, void* surface, std::string& reason);
    void dropHost();
    // Without a context (a host's context dropped, and none of its own made
    // before) the engine's own is made now, once.
    bool makeCurrent();
    bool hasContext() const { return context_ != nullptr; }
    bool isHost() const { return context_ && context_ != ownContext_; }
    bool hasSurface() const { return surface_ != nullptr; }

private:
    bool finishSetup(std::string& reason);

    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    void* ownDisplay_ = nullptr;
    void* ownContext_ = nullptr;
    bool glewLoaded_ = false;
    bool ownTried_ = false;
};

}  // namespace detail
}  // namespace Unigine
