#pragma once

// How a host drives the engine: input, the three frame steps and the
// application's context operations.
namespace ZKSmartUnigine {

class IZKUNApp {
public:
    virtual void SetClipboard(const char* text) = 0;
    // Button bits: 1 left, 2 middle, 4 right, 8 double click.
    virtual void ButtonPress(int button) = 0;
    virtual void ButtonRelease(int button) = 0;
    // Engine key codes 0 to 288.
    virtual void KeyPress(unsigned int key) = 0;
    virtual void KeyRelease(unsigned int key) = 0;
    virtual void KeyPressUnicode(unsigned int code) = 0;
    virtual void Update() = 0;
    virtual void Render() = 0;
    virtual void Swap() = 0;
    virtual int CreateContext() = 0;
    virtual int DestroyContext() = 0;
    virtual int ResizeWindow() = 0;
    virtual int SwapWindow() = 0;
    virtual bool IsInitialized() = 0;
    // Whether the picture may differ from the one the last Render drew: the
    // camera, the view's size or the scene changed since (asked after Update).
    virtual bool PictureMayHaveChanged() = 0;
    virtual ~IZKUNApp() = default;
};

}  // namespace ZKSmartUnigine
