/*
 * Adapts the engine's application interface to a host that owns the window and the input. The
 * object keeps one pointer and no window or input state of its own, so a getter answers with what
 * the host says at that moment. CZKUNAppGL derives from it and reads the handle, size and flags
 * through these same overrides while it makes contexts, resizes and presents. A value the host
 * changes therefore takes effect the next time the engine or that class asks.
 */
#pragma once

#include "core/engine/api/IZKUNAppCall.h"
#include "platform/engine/App.h"

namespace ZKSmartUnigine {

// The engine's application on a host window: every window, mouse, keyboard and
// main-loop query goes to the host. The clipboard setter and the active query
// stay the engine's own; the context operations are the concrete application's.
class CZKUNApp : public Unigine::App {
public:
    // Stores the pointer without a check. CZKUNAppProxy::Start turns a null host away before it
    // builds the application.
    explicit CZKUNApp(IZKUNAppCall* host) : m_host(host) {}

    // CZKUNAppGL hands this value to its backend as the native window. The EGL backend reads it as
    // an X11 window id, so null there means there is no window to present on.
    void* getHandle() override { return m_host->GetHandle(); }
    const char* getVideoApi() override { return m_host->GetVideoApi(); }
    void setPosition(int x, int y) override { m_host->SetPosition(x, y); }
    int getPositionX() override { return m_host->GetPositionX(); }
    int getPositionY() override { return m_host->GetPositionY(); }
    int setGamma(float gamma) override { return m_host->SetGamma(gamma); }
    int setTitle(const char* title) override { return m_host->SetTitle(title); }
    int setIcon(const unsigned char* data, int size) override { return m_host->SetIcon(data, size); }
    // Surface and back buffer are sized from these two. With a width or height of zero or less the
    // EGL backend makes no buffers.
    int getWidth() override { return m_host->GetWidth(); }
    int getHeight() override { return m_host->GetHeight(); }
    void setWidth(int width) override { m_host->SetWidth(width); }
    void setHeight(int height) override { m_host->SetHeight(height); }
    // CZKUNAppGL tests the VSYNC bit of this mask at each swap, so a change by the host shows at
    // the next present.
    int getFlags() override { return m_host->GetFlags(); }
    int getUpdate() override { return m_host->GetUpdate(); }
    void setUpdate(int update) override { m_host->SetUpdate(update); }
    int getMouseGrab() override { return m_host->GetMouseGrab(); }
    void setMouseGrab(int grab) override { m_host->SetMouseGrab(grab); }
    int getMouseShow() override { return m_host->GetMouseShow(); }
    void setMouseShow(int show) override { m_host->SetMouseShow(show); }
    int getMouseButton() override { return m_host->GetMouseButton(); }
    void setMouseButton(int mask) override { m_host->SetMouseButton(mask); }
    int setMouseCursor(const unsigned char* data, int size, int x, int y) override {
        return m_host->SetMouseCursor(data, size, x, y);
    }
    int getMouseX() override { return m_host->GetMouseX(); }
    int getMouseY() override { return m_host->GetMouseY(); }
    void setMouse(int x, int y) override { m_host->SetMouse(x, y); }
    void setMouseAxis(int axis, int value) override { m_host->SetMouseAxis(axis, value); }
    int getMouseAxis(int axis) override { return m_host->GetMouseAxis(axis); }
    void clearMouseAxis(int axis) override { m_host->ClearMouseAxis(axis); }
    int getMouseButtonState(int buttons) override { return m_host->GetMouseButtonState(buttons); }
    int clearMouseButtonState(int buttons) override { return m_host->ClearMouseButtonState(buttons); }
    int getNumTouches() override { return m_host->GetNumTouches(); }
    int getTouchX(int touch) override { return m_host->GetTouchX(touch); }
    int getTouchY(int touch) override { return m_host->GetTouchY(touch); }
    // The host's setter answers nothing: the engine's reports the earlier state.
    int setKeyState(int key, int state) override {
        // Read before the write, or the new state would be returned: for a key at 0,
        // setKeyState(key, 1) must answer 0.
        const int was = m_host->GetKeyState(key);
        m_host->SetKeyState(key, state);
        return was;
    }
    int getKeyState(int key) override { return m_host->GetKeyState(key); }
    int clearKeyState(int key) override { return m_host->ClearKeyState(key); }
    int setVideoMode(int width, int height, int flags, int refresh) override {
        return m_host->SetVideoMode(width, height, flags, refresh);
    }
    int restoreVideoMode() override { return m_host->RestoreVideoMode(); }
    int isDone() override { return m_host->IsDone(); }
    void doUpdate() override { m_host->DoUpdate(); }
    void doRender() override { m_host->DoRender(); }
    void doSwap() override { m_host->DoSwap(); }
    void exit() override { m_host->Exit(); }
    const char* getClipboard() override { return m_host->GetClipboard(); }

private:
    // Not owned: nothing here deletes it. The overrides dereference it unchecked, so it must be
    // valid for as long as the engine may call this object.
    IZKUNAppCall* m_host;
};

}  // namespace ZKSmartUnigine
