#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <array>
#include <atomic>

#include "core/engine/api/IZKUNAppCall.h"
#include "core/engine/host/app/ClipboardText.h"
#include "plugins/engine/widget/EngineKeys.h"
#include "plugins/engine/widget/IViewport.h"

namespace QORA {
namespace UNIGINE {

// The engine's host on the render widget: it keeps the mouse, button and key
// state the engine polls, answers the engine's window queries from the widget,
// and runs the engine's frame steps. UI thread only.
class CViewport : public IViewport, public ZKSmartUnigine::IZKUNAppCall {
public:
    // Engine button bits.
    static constexpr int kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 4, kButtonDouble = 8;
    // The video flag asking for vertical synchronisation.
    static constexpr int kVSync = 16;

    explicit CViewport(QWidget* widget) : m_widget(widget) {}

    // IViewport
    void LeftButtonPress(QMouseEvent* event) override;
    void LeftButtonRelease(QMouseEvent* event) override;
    void RightButtonPress(QMouseEvent* event) override;
    void RightButtonRelease(QMouseEvent* event) override;
    void MiddleButtonPress(QMouseEvent* event) override;
    void MiddleButtonRelease(QMouseEvent* event) override;
    void DoubleClick(QMouseEvent* event) override;
    void MouseMove(int button, const QPoint& pos) override;
    void Wheel(int orientation, int delta) override;
    void Resize(QResizeEvent* event) override;
    void KeyPress(int engineKey, const QString& text) override;
    void KeyRelease(int engineKey) override;
    void FocusIn(QFocusEvent* event) override;
    void FocusOut(QWindow* newFocusWindow) override;
    void Frame() override;
    void Invalidate() override { m_redraw = true; }
    bool IsIdle() const override;
    // The frames drawn so far (frames that were skipped not counted).
    int FramesDrawn() const { return m_framesDrawn; }

    // IZKUNAppCall
    void SetApp(ZKSmartUnigine::IZKUNApp* app) override { m_app = app; }
    void* GetHandle() override;
    const char* GetVideoApi() override;
    int SetPosition(int x, int y) override;
    int GetPositionX() override;
    int GetPositionY() override;
    int SetVideoMode(int width, int height, int flags, int refresh) override;
    int RestoreVideoMode() override;
    int SetUpdate(int update) override { return (m_update = update, 1); }
    int SetGamma(float gamma) override;
    int SetTitle(const char*) override { return 1; }
    int SetIcon(const unsigned char*, int) override { return 0; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    int GetFlags() override { return m_flags; }
    int GetUpdate() override { return m_update; }
    void SetMouse(int x, int y) override;
    void SetMouseGrab(int grab) override;
    void SetMouseShow(int show) override;
    int SetMouseCursor(const unsigned char*, int, int, int) override { return 0; }
    int GetMouseX() override { return m_mouseX; }
    int GetMouseY() override { return m_mouseY; }
    int GetMouseGrab() override { return m_mouseGrab; }
    int GetMouseShow() override { return m_mouseShow; }
    void SetMouseAxis(int axis, int value) override;
    int GetMouseAxis(int axis) override;
    int ClearMouseAxis(int axis) override;
    void SetMouseButton(int mask) override { m_buttons = mask; }
    int GetMouseButton() override { return m_buttons; }
    int GetMouseButtonState(int buttons) override { return (m_buttons & buttons) ? 1 : 0; }
    int ClearMouseButtonState(int buttons) override;
    int GetNumTouches() override { return 0; }
    int GetTouchX(int) override { return kNoTouch; }
    int GetTouchY(int) override { return kNoTouch; }
    void SetKeyState(int key, int state) override;
    int GetKeyState(int key) override;
    int ClearKeyState(int key) override;
    void SetClipboard(const char* utf8) override;
    const char* GetClipboard() override;
    int IsDone() override { return 0; }
    void DoUpdate() override;
    void DoRender() override;
    void DoSwap() override;
    void Exit() override;

private:
    static constexpr int kNoTouch = -1000000;

    // A frame is drawn at least this often, for changes no frame can see.
    static constexpr int kRefreshMs = 2000;

    void PressButton(int bit);
    void ReleaseButton(int bit);
    void PollModifiers();
    static bool IsKey(int key) { return key >= 0 && key < EngineKey::Count; }
    static bool IsAxis(int axis) { return axis == 0 || axis == 1; }

    // Written on the window's thread, read by the model database's provider threads.
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    int m_flags = 0;
    int m_update = 1;
    int m_mouseX = 0;
    int m_mouseY = 0;
    // Wheel steps since the last frame: 0 horizontal, 1 vertical.
    std::array<int, 2> m_axes{};
    int m_buttons = 0;
    // Buttons released during the current frame; they leave the mask at the next.
    int m_released = 0;
    int m_mouseGrab = 0;
    int m_mouseShow = 1;
    std::array<int, EngineKey::Count> m_keys{};
    // The engine may outlive the widget at shutdown; then the window calls do nothing.
    QPointer<QWidget> m_widget;
    ZKSmartUnigine::IZKUNApp* m_app = nullptr;
    ZKSmartUnigine::ClipboardText m_clipboard;
    // Input or an exposure since the last frame.
    bool m_redraw = true;
    bool m_drewLastFrame = false;
    int m_framesDrawn = 0;
    QElapsedTimer m_sinceDrawn;
};

}  // namespace UNIGINE
}  // namespace QORA
