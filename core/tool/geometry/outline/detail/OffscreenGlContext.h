#pragma once

namespace ZKSmartTool {
namespace detail {

// An OpenGL 4.3 core context without any window, on EGL's surfaceless platform,
// current on the creating thread until destroyed. The GL entry points are loaded
// through GLEW. Setting the environment variable ZK_NO_EGL (to anything but "0")
// makes EGL unavailable, so that a machine without OpenGL can be imitated.
class OffscreenGlContext
{
public:
    OffscreenGlContext() = default;
    ~OffscreenGlContext();
    OffscreenGlContext(const OffscreenGlContext&) = delete;
    OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

    // False when no display, no 4.3 core context or no GL entry points can be had.
    bool Create();

private:
    // EGLDisplay and EGLContext, kept opaque so that EGL stays out of this header.
    void* m_display = nullptr;
    void* m_context = nullptr;
};

}  // namespace detail
}  // namespace ZKSmartTool
