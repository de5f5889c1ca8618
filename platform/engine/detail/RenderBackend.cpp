/*
 * Chooses the backend that draws and forwards host context calls to the GL side. The choice is
 * made anew on each renderBackend() call: the null backend if the start options name it, else
 * OpenGL, else the null one.
 */
#include "platform/engine/detail/RenderBackend.h"

#include <memory>

#include "platform/engine/detail/EngineFrame.h"
#include "platform/engine/render/gl/GlBackend.h"
#include "platform/engine/render/null/NullBackend.h"

namespace Unigine {
namespace detail {

namespace {

RenderBackend& nullBackend(const std::string& reason) {
    static NullBackend backend;
    static bool logged = false;
    // Only the first fallback is logged; later calls return the same object silently, whatever
    // their reason.
    if (!logged) {
        logged = true;
        Log::message("Render: null backend (%s), frames are not drawn", reason.c_str());
    }
    return backend;
}

}  // namespace

RenderBackend& renderBackend() {
    if (startOptions().videoApp == "null") return nullBackend("-video_app null");
    std::string reason;
    if (RenderBackend* gl = glBackend(reason)) return *gl;
    return nullBackend(reason);
}

bool adoptHostContext(void* display, void* context, void* surface, int flags) {
    return adoptGlHostContext(display, context, surface, flags);
}

void releaseHostContext() {
    releaseGlHostContext();
}

}  // namespace detail
}  // namespace Unigine
