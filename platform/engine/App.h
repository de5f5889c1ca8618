#pragma once

#include <string>

#include "platform/engine/Base.h"
#include "platform/engine/Image.h"

namespace Unigine {

// The application the engine runs in. A host overrides the virtual slots; the
// base bodies make a headless app that keeps the state it is given. Input goes
// through the hooks first (non-zero = handled), then to the console while it is active.
class App {
public:
    // Printable keys are their lower-case ASCII; the others follow.
    enum {
        KEY_ESC = 256,
        KEY_TAB,
        KEY_BACKSPACE,
        KEY_RETURN,
        KEY_DELETE,
        KEY_INSERT,
        KEY_HOME,
        KEY_END,
        KEY_PGUP,
        KEY_PGDOWN,
        KEY_LEFT,
        KEY_RIGHT,
        KEY_UP,
        KEY_DOWN,
        KEY_SHIFT,
        KEY_CTRL,
        KEY_ALT,
        KEY_SCROLL = 274,
        KEY_CAPS,
        KEY_NUM,
        KEY_F1,
        KEY_F12 = KEY_F1 + 11,
        NUM_KEYS,
    };
    enum { BUTTON_LEFT = 1, BUTTON_MIDDLE = 2, BUTTON_RIGHT = 4, BUTTON_DCLICK = 8 };
    enum { AXIS_WHEEL = 1 };
    enum { VSYNC = 16 };
    using InputHook = int (*)(int);

    App();
    virtual ~App();
    // The current app; a headless one (-video_width/-video_height, 1280x720) when none was made.
    static App* get();

    virtual void* getHandle() { return nullptr; }
    virtual const char* getVideoApi() { return "opengl"; }
    virtual void setPosition(int x, int y);
    virtual int getPositionX() { return x_; }
    virtual int getPositionY() { return y_; }
    virtual int setGamma(float gamma);
    virtual int setTitle(const char* title);
    virtual int setIcon(const unsigned char* data, int size);
    virtual int getWidth() { return width_; }
    virtual int getHeight() { return height_; }
    virtual void setWidth(int width) { width_ = width; }
    virtual void setHeight(int height) { height_ = height; }
    virtual int getFlags() { return flags_; }
    virtual int getUpdate() { return update_; }
    virtual void setUpdate(int update) { update_ = update; }
    virtual int getMouseGrab() { return mouseGrab_; }
    virtual void setMouseGrab(int grab) { mouseGrab_ = grab; }
    virtual int getMouseShow() { return mouseShow_; }
    virtual void setMouseShow(int show) { mouseShow_ = show; }
    virtual int getMouseButton() { return mouseButton_; }
    virtual void setMouseButton(int button) { mouseButton_ = button; }
    virtual int setMouseCursor(const unsigned char* data, int size, int x, int y);
    virtual int getMouseX() { return mouseX_; }
    virtual int getMouseY() { return mouseY_; }
    virtual void setMouse(int x, int y);
    virtual void setMouseAxis(int axis, int value);
    virtual int getMouseAxis(int axis);
    virtual void clearMouseAxis(int axis);
    virtual int getMouseButtonState(int button) { return (mouseButton_ & button) ? 1 : 0; }
    virtual int clearMouseButtonState(int button);
    virtual int getNumTouches() { return 0; }
    virtual int getTouchX(int) { return -1000000; }
    virtual int getTouchY(int) { return -1000000; }
    virtual int setKeyState(int key, int state);
    virtual int getKeyState(int key);
    virtual int clearKeyState(int key);
    virtual int setVideoMode(int width, int height, int flags, int refresh);
    virtual int restoreVideoMode();
    virtual int isDone() { return done_; }
    virtual void doUpdate();
    virtual void doRender();
    virtual void doSwap();
    virtual void exit() { done_ = 1; }
    virtual int setClipboard(const char* text);
    virtual const char* getClipboard() { return clipboard_.c_str(); }
    virtual int isActive() { return 1; }
    virtual int createContext() { return 1; }
    virtual void destroyContext() {}
    virtual int resizeWindow() { return 0; }
    virtual void render();
    virtual int swapWindow() { return 0; }

    // One frame: the engine update, then (after render) the end of the frame;
    // the host presents with swapWindow.
    void update();
    void swap();

    // Input from the host: hooks first, then the console while it is active.
    void buttonPress(int button);
    void buttonRelease(int button);
    void keyPress(int key);
    void keyRelease(int key);
    void keyPressUnicode(unsigned code);
    void setButtonPressFunc(InputHook hook) { buttonPressHook_ = hook; }
    void setButtonReleaseFunc(InputHook hook) { buttonReleaseHook_ = hook; }
    void setKeyPressFunc(InputHook hook) { keyPressHook_ = hook; }
    void setKeyReleaseFunc(InputHook hook) { keyReleaseHook_ = hook; }
    // Draws with the host's EGL context (EGLDisplay, EGLContext, EGLSurface;
    // EGL_NO_SURFACE = off-screen) in place of the engine's own; 1 on success.
    // Each render then ends by copying the frame into the framebuffer the host
    // has bound for drawing (its back buffer; 0 = the window surface), ready to present.
    int initGL(void* display, void* context, void* surface, int flags);
    void shutdownGL();
    // The last frame drawn: RGBA8, row 0 on top.
    int getFrame(const Ptr<Image>& image);

    // Mouse movement since the last frame.
    int getMouseDX() const { return mouseDX_; }
    int getMouseDY() const { return mouseDY_; }

private:
    bool validKey(int key, const char* what) const;

    int x_ = 0, y_ = 0;
    int width_ = 1280, height_ = 720;
    int flags_ = 0;
    int update_ = 0;
    int mouseGrab_ = 0, mouseShow_ = 1, mouseButton_ = 0;
    int mouseX_ = 0, mouseY_ = 0, mouseDX_ = 0, mouseDY_ = 0;
    int wheel_ = 0;
    int done_ = 0;
    unsigned char keys_[NUM_KEYS] = {};
    std::string clipboard_;
    InputHook buttonPressHook_ = nullptr, buttonReleaseHook_ = nullptr;
    InputHook keyPressHook_ = nullptr, keyReleaseHook_ = nullptr;
};

}  // namespace Unigine
