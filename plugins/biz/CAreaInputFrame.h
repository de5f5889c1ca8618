#pragma once

#include <QPointer>
#include <QQuickWidget>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QQuickItem;
class QWheelEvent;

namespace BIZHUB {

// A transparent, frameless top-level QML overlay whose input area hands mouse, wheel, key and focus input to
// a second widget, the target, kept under that area: a press inside the area
// gives the target the input until the next press outside, and a press
// outside tells it that it lost the focus. Everything else goes to the QML
// items.
class CAreaInputFrame : public QQuickWidget {
    Q_OBJECT

public:
    explicit CAreaInputFrame(QWidget* parent);

protected:
    void setInputArea(QQuickItem* area) { m_area = area; }
    QQuickItem* inputArea() const { return m_area; }
    void setInputTarget(QWidget* target) { m_target = target; }
    QWidget* inputTarget() const { return m_target; }
    // Whether the target holds the input: the last press or release was in the area.
    bool areaHasInput() const { return m_pressedInArea; }

    // Whether the point, in this widget's coordinates, is the area's: the
    // topmost child of the QML root there is the area.
    virtual bool isAreaHit(const QPoint& point) const;
    // False: every input event is accepted and dropped.
    virtual bool takesInput() const { return true; }
    // After a press in the area went to the target.
    virtual void onAreaPressed() {}

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool forwarding() const { return m_target && m_area; }
    // A copy with the position mapped into the area.
    void forward(QMouseEvent* event);
    void sendFocusOut();
    // Press and double click: true when the target took it.
    bool pressTaken(QMouseEvent* event);
    // Keys while the area holds the input go to the target; repeats never do.
    void keyToTarget(QKeyEvent* event);
    // Focus changes go to the target while it holds the input; true then.
    bool focusTaken(QFocusEvent* event);

    QQuickItem* m_area = nullptr;
    QPointer<QWidget> m_target;
    bool m_pressedInArea = true;
};

}  // namespace BIZHUB
