#pragma once

class QFocusEvent;
class QMouseEvent;
class QPoint;
class QResizeEvent;
class QString;
class QWindow;

namespace QORA {
namespace UNIGINE {

// What the render widget passes on: its input, its size and one engine frame
// per timer tick. Keys are engine key codes (0 to 288). A frame whose picture
// cannot have changed is not drawn; the widget then ticks slowly until the
// viewport is busy again.
class IViewport {
public:
    virtual void LeftButtonPress(QMouseEvent* event) = 0;
    virtual void LeftButtonRelease(QMouseEvent* event) = 0;
    virtual void RightButtonPress(QMouseEvent* event) = 0;
    virtual void RightButtonRelease(QMouseEvent* event) = 0;
    virtual void MiddleButtonPress(QMouseEvent* event) = 0;
    virtual void MiddleButtonRelease(QMouseEvent* event) = 0;
    virtual void DoubleClick(QMouseEvent* event) = 0;
    virtual void MouseMove(int button, const QPoint& pos) = 0;
    // orientation: Qt::Horizontal or Qt::Vertical; delta 120 per notch.
    virtual void Wheel(int orientation, int delta) = 0;
    virtual void Resize(QResizeEvent* event) = 0;
    virtual void KeyPress(int engineKey, const QString& text) = 0;
    virtual void KeyRelease(int engineKey) = 0;
    virtual void FocusIn(QFocusEvent* event) = 0;
    virtual void FocusOut(QWindow* newFocusWindow) = 0;
    virtual void Frame() = 0;
    virtual ~IViewport() = default;
    // The next frame draws whatever changed (the widget was shown or exposed).
    virtual void Invalidate() = 0;
    // True when the last frame drew nothing and nothing waits to be drawn:
    // no input since, no button or key held.
    virtual bool IsIdle() const = 0;
};

}  // namespace UNIGINE
}  // namespace QORA
