#pragma once

// Implemented by the host window: the engine's window, mouse, keyboard and
// main-loop queries are forwarded to it, and it drives the frames through the
// IZKUNApp it is given.
namespace ZKSmartUnigine {

class IZKUNApp;

class IZKUNAppCall {
public:
    virtual void SetApp(IZKUNApp* app) = 0;
    virtual void* GetHandle() = 0;
    virtual const char* GetVideoApi() = 0;
    virtual int SetPosition(int x, int y) = 0;
    virtual int GetPositionX() = 0;
    virtual int GetPositionY() = 0;
    // Ends in IZKUNApp::CreateContext; flags 16 asks for vertical synchronisation.
    virtual int SetVideoMode(int width, int height, int flags, int refresh) = 0;
    virtual int RestoreVideoMode() = 0;
    virtual int SetUpdate(int update) = 0;
    virtual int SetGamma(float gamma) = 0;
    virtual int SetTitle(const char* title) = 0;
    virtual int SetIcon(const unsigned char* data, int size) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual void SetWidth(int width) = 0;
    virtual void SetHeight(int height) = 0;
    virtual int GetFlags() = 0;
    virtual int GetUpdate() = 0;
    virtual void SetMouse(int x, int y) = 0;
    virtual void SetMouseGrab(int grab) = 0;
    virtual void SetMouseShow(int show) = 0;
    virtual int SetMouseCursor(const unsigned char* data, int size, int x, int y) = 0;
    virtual int GetMouseX() = 0;
    virtual int GetMouseY() = 0;
    virtual int GetMouseGrab() = 0;
    virtual int GetMouseShow() = 0;
    virtual void SetMouseAxis(int axis, int value) = 0;
    virtual int GetMouseAxis(int axis) = 0;
    virtual int ClearMouseAxis(int axis) = 0;
    virtual void SetMouseButton(int mask) = 0;
    virtual int GetMouseButton() = 0;
    virtual int GetMouseButtonState(int buttons) = 0;
    virtual int ClearMouseButtonState(int buttons) = 0;
    virtual int GetNumTouches() = 0;
    virtual int GetTouchX(int touch) = 0;
    virtual int GetTouchY(int touch) = 0;
    virtual void SetKeyState(int key, int state) = 0;
    virtual int GetKeyState(int key) = 0;
    virtual int ClearKeyState(int key) = 0;
    virtual void SetClipboard(const char* text) = 0;
    // UTF-8, at most 4095 bytes, kept by the host.
    virtual const char* GetClipboard() = 0;
    virtual int IsDone() = 0;
    virtual void DoUpdate() = 0;
    virtual void DoRender() = 0;
    virtual void DoSwap() = 0;
    virtual void Exit() = 0;
    virtual ~IZKUNAppCall() = default;
};

}  // namespace ZKSmartUnigine
