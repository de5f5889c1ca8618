/*
 * Plays the host window for tests without a real one: tests read and change its fields directly,
 * where the engine goes through the virtual calls. Control runs both ways, since SetVideoMode and
 * RestoreVideoMode call back into the application to create and destroy the context before they
 * return. SetApp has to come before those two, Resize and Frame, which use the pointer as it is.
 */
#pragma once

#include <string>
#include <vector>

#include "core/engine/api/IZKUNApp.h"
#include "core/engine/api/IZKUNAppCall.h"
#include "core/engine/host/app/ClipboardText.h"

// A host window as the engine layer expects one: it keeps the state the engine
// sets, drives frames through the IZKUNApp it is given and records the calls
// that make and end contexts.
class TestHost : public ZKSmartUnigine::IZKUNAppCall {
public:
    // Valid keys are 0 to 288; writes to other keys are dropped and reads of them give 0.
    static constexpr int NUM_KEYS = 289;

    void SetApp(ZKSmartUnigine::IZKUNApp* app) override { this->app = app; }
    void* GetHandle() override { return handle; }
    const char* GetVideoApi() override { return "opengl"; }
    int SetPosition(int x, int y) override { return (positionX = x, positionY = y, 0); }
    int GetPositionX() override { return positionX; }
    int GetPositionY() override { return positionY; }
    int SetVideoMode(int w, int h, int f, int) override {
        calls.push_back("SetVideoMode " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(f));
        // The size and flags are stored first, because the application asks the host for them
        // while it creates the context.
        width = w, height = h, flags = f;
        return app->CreateContext();
    }
    int RestoreVideoMode() override {
        calls.push_back("RestoreVideoMode");
        return app->DestroyContext();
    }
    int SetUpdate(int value) override { return (update = value, 1); }
    int SetGamma(float) override { return 1; }
    int SetTitle(const char*) override { return 1; }
    int SetIcon(const unsigned char*, int) override { return 0; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    // The size changes only through SetVideoMode, Resize or a direct write to the fields.
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    int GetFlags() override { return flags; }
    int GetUpdate() override { return update; }
    void SetMouse(int x, int y) override { mouseX = x, mouseY = y; }
    void SetMouseGrab(int grab) override { mouseGrab = grab; }
    void SetMouseShow(int show) override { mouseShow = show; }
    int SetMouseCursor(const unsigned char*, int, int, int) override { return 0; }
    int GetMouseX() override { return mouseX; }
    int GetMouseY() override { return mouseY; }
    int GetMouseGrab() override { return mouseGrab; }
    int GetMouseShow() override { return mouseShow; }
    // Only axes 0 and 1 have a place in the array; a value for another axis is dropped.
    void SetMouseAxis(int axis, int value) override {
        if (axis == 0 || axis == 1) axes[axis] = value;
    }
    int GetMouseAxis(int axis) override { return axis == 0 || axis == 1 ? axes[axis] : 0; }
    int ClearMouseAxis(int axis) override {
        const int was = GetMouseAxis(axis);
        if (axis == 0 || axis == 1) axes[axis] = 0;
        return was;
    }
    void SetMouseButton(int mask) override { buttons = mask; }
    int GetMouseButton() override { return buttons; }
    int GetMouseButtonState(int bits) override { return (buttons & bits) ? 1 : 0; }
    // The state is read before the bits are removed: with buttons at 5, clearing 4 answers 1 and
    // leaves 1.
    int ClearMouseButtonState(int bits) override {
        const int was = GetMouseButtonState(bits);
        buttons &= ~bits;
        return was;
    }
    int GetNumTouches() override { return 0; }
    int GetTouchX(int) override { return -1000000; }
    int GetTouchY(int) override { return -1000000; }
    void SetKeyState(int key, int state) override {
        if (key >= 0 && key < NUM_KEYS) keys[key] = state;
    }
    int GetKeyState(int key) override { return key >= 0 && key < NUM_KEYS ? keys[key] : 0; }
    // Both calls check the range, so a key such as 289 answers 0 and nothing is written.
    int ClearKeyState(int key) override {
        const int was = GetKeyState(key);
        SetKeyState(key, 0);
        return was;
    }
    // Null becomes an empty text, as a std::string can't be assigned from a null pointer.
    void SetClipboard(const char* text) override { system = text ? text : ""; }
    // The pointer leads into the clipboard member, and the next call overwrites its text. The
    // system text itself stays uncut.
    const char* GetClipboard() override { return clipboard.Set(system); }
    int IsDone() override { return 0; }
    void DoUpdate() override { app->Update(); }
    void DoRender() override { app->Render(); }
    void DoSwap() override {
        app->Swap();
        // The result is kept because DoSwap returns nothing, and tests look at it afterwards.
        swapResults.push_back(app->SwapWindow());
    }
    void Exit() override {}

    // The host's resize: the new size, then ResizeWindow.
    int Resize(int w, int h) {
        // The new size has to be in place before the call, as ResizeWindow reads it back from the
        // host.
        width = w, height = h;
        return app->ResizeWindow();
    }
    void Frame() {
        // Before the engine has started and after it has ended a frame does nothing, and
        // swapResults gets no entry.
        if (!app->IsInitialized()) return;
        DoUpdate();
        DoRender();
        DoSwap();
    }

    // Not owned; whoever calls SetApp keeps it alive.
    ZKSmartUnigine::IZKUNApp* app = nullptr;
    void* handle = nullptr;
    int width = 0, height = 0, flags = 0, update = 1;
    int positionX = 0, positionY = 0;
    int mouseX = 0, mouseY = 0, mouseGrab = 0, mouseShow = 1, buttons = 0;
    int axes[2] = {0, 0};
    int keys[NUM_KEYS] = {};
    std::string system;  // the system clipboard
    ZKSmartUnigine::ClipboardText clipboard;
    std::vector<std::string> calls;
    std::vector<int> swapResults;
};
