/*
 * Keeps the application's video size, mouse, key and clipboard state, and hands frame work to the
 * engine and the render backend. The constructor, destructor and App::get() share one current-app
 * pointer: the first App built claims it, and get() falls back to a headless App when it is empty.
 * Input events go through an optional hook first and then change the stored state or feed the
 * console. In a frame, update() and render() come before swap(), which ends the frame and clears
 * the mouse movement.
 */
#include "platform/engine/App.h"

#include "platform/engine/Console.h"
#include "platform/engine/Engine.h"
#include "platform/engine/detail/EngineFrame.h"
#include "platform/engine/detail/EngineThread.h"
#include "platform/engine/detail/RenderBackend.h"

namespace Unigine {

namespace {

App*& currentApp() {
    static App* app = nullptr;
    return app;
}

// Built on the first call, so the start options must be in place by then. The second static makes
// setVideoMode() run once; later calls return the same App with whatever size it has since been
// given.
App& headlessApp() {
    static App headless;
    static const bool sized =
        headless.setVideoMode(detail::startOptions().videoWidth, detail::startOptions().videoHeight, 0, 0);
    (void)sized;
    return headless;
}

}  // namespace

namespace detail {

void setCurrentApp(App* app) {
    currentApp() = app;
}

}  // namespace detail

App::App() {
    if (!currentApp()) currentApp() = this;
}

App::~App() {
    // An App that is not the current one leaves the pointer alone, so destroying it does not
    // unseat the active App.
    if (currentApp() == this) currentApp() = nullptr;
}

App* App::get() {
    if (!currentApp()) currentApp() = &headlessApp();
    return currentApp();
}

void App::setPosition(int x, int y) {
    x_ = x;
    y_ = y;
}

int App::setGamma(float) {
    return 1;
}
int App::setTitle(const char*) {
    return 1;
}
int App::setIcon(const unsigned char*, int) {
    return 1;
}
int App::setMouseCursor(const unsigned char*, int, int, int) {
    return 1;
}

// Movement adds up over several calls in one frame: x going 10, 15, 12 gives +5 and -3, so
// mouseDX_ ends at 2 until swap() zeroes it.
void App::setMouse(int x, int y) {
    mouseDX_ += x - mouseX_;
    mouseDY_ += y - mouseY_;
    mouseX_ = x;
    mouseY_ = y;
}

void App::setMouseAxis(int axis, int value) {
    if (axis == AXIS_WHEEL) wheel_ = value;
}

int App::getMouseAxis(int axis) {
    return axis == AXIS_WHEEL ? wheel_ : 0;
}

void App::clearMouseAxis(int axis) {
    if (axis == AXIS_WHEEL) wheel_ = 0;
}

int App::clearMouseButtonState(int button) {
    // The state is read before the bit is cleared, so the caller learns whether the button was
    // down.
    const int was = getMouseButtonState(button);
    mouseButton_ &= ~button;
    return was;
}

bool App::validKey(int key, const char* what) const {
    if (key >= 0 && key < NUM_KEYS) return true;
    Log::error("App::%s(): bad key %d", what, key);
    return false;
}

int App::setKeyState(int key, int state) {
    if (!validKey(key, "setKeyState")) return 0;
    const int was = keys_[key];
    keys_[key] = state ? 1 : 0;
    return was;
}

int App::getKeyState(int key) {
    return key >= 0 && key < NUM_KEYS ? keys_[key] : 0;
}

int App::clearKeyState(int key) {
    return setKeyState(key, 0);
}

int App::setVideoMode(int width, int height, int flags, int) {
    // A refused size returns before anything is stored, so the previous mode stays in effect.
    if (width <= 0 || height <= 0) {
        Log::error("App::setVideoMode(): bad size %dx%d", width, height);
        return 0;
    }
    width_ = width;
    height_ = height;
    flags_ = flags;
    return 1;
}

int App::restoreVideoMode() {
    return 1;
}

void App::doUpdate() {
    update();
}
void App::doRender() {
    render();
}
void App::doSwap() {
    swap();
}

int App::setClipboard(const char* text) {
    clipboard_ = text ? text : "";
    return 1;
}

void App::render() {
    detail::checkEngineThread("App::render()");
    detail::renderFrame();
}

int App::initGL(void* display, void* context, void* surface, int flags) {
    return detail::adoptHostContext(display, context, surface, flags) ? 1 : 0;
}

void App::shutdownGL() {
    detail::releaseHostContext();
}

int App::getFrame(const Ptr<Image>& image) {
    if (!image) {
        Log::error("App::getFrame(): no image");
        return 0;
    }
    return detail::renderBackend().readFrame(*image) ? 1 : 0;
}

void App::update() {
    Engine::get()->update();
}

void App::swap() {
    detail::checkEngineThread("App::swap()");
    detail::endFrame();
    mouseDX_ = 0;
    mouseDY_ = 0;
}

void App::buttonPress(int button) {
    // A hook that returns true consumes the event, and the button mask stays unchanged.
    if (buttonPressHook_ && buttonPressHook_(button)) return;
    setMouseButton(getMouseButton() | button);
}

void App::buttonRelease(int button) {
    if (buttonReleaseHook_ && buttonReleaseHook_(button)) return;
    setMouseButton(getMouseButton() & ~button);
}

void App::keyPress(int key) {
    if (keyPressHook_ && keyPressHook_(key)) return;
    // While the console is active it takes the key press, and the key table is not touched.
    if (Console::get()->getActivity()) {
        Console::get()->editKey(key);
        return;
    }
    if (validKey(key, "keyPress")) setKeyState(key, 1);
}

void App::keyRelease(int key) {
    if (keyReleaseHook_ && keyReleaseHook_(key)) return;
    // Unlike keyPress(), this does not ask the console, so a key held down when the console opens
    // is still marked as released.
    if (validKey(key, "keyRelease")) setKeyState(key, 0);
}

void App::keyPressUnicode(unsigned code) {
    if (Console::get()->getActivity()) Console::get()->editUnicode(code);
}

}  // namespace Unigine
