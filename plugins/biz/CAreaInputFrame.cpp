/*
 * Splits the input of a transparent overlay between its QML scene and a target widget. The
 * handlers first ask takesInput, then use the hit test and m_pressedInArea to choose the receiver.
 * Presses and releases set that flag; drags, keys and focus changes read it. A subclass has to set
 * both area and target before mouse or wheel input is forwarded.
 */
#include "plugins/biz/CAreaInputFrame.h"

#include <QColor>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QWheelEvent>

namespace BIZHUB {

CAreaInputFrame::CAreaInputFrame(QWidget* parent) : QQuickWidget(parent) {
    // Frameless, with the window-type bits of a sub-window and a window: a top-level over the engine.
    setWindowFlags(Qt::WindowFlags(0x813));
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setAttribute(Qt::WA_TranslucentBackground);
    setClearColor(Qt::transparent);
    // The root item fills the widget, so event positions can be used directly as root coordinates
    // in isAreaHit and forward.
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setFocusPolicy(Qt::StrongFocus);
}

// childAt looks at direct children of the root, so an area nested deeper is not found, and a
// visible sibling lying over the area takes the point from it.
bool CAreaInputFrame::isAreaHit(const QPoint& point) const {
    return m_area && rootObject() && rootObject()->childAt(point.x(), point.y()) == m_area;
}

// Callers check forwarding() first, as area and target are used unchecked. With an unscaled area
// at (40, 600), a press at (50, 620) arrives as (10, 20); window and screen positions stay as they
// were.
void CAreaInputFrame::forward(QMouseEvent* event) {
    const QPointF local = rootObject()->mapToItem(m_area, event->localPos());
    QMouseEvent copy(event->type(), local, event->windowPos(), event->screenPos(), event->button(), event->buttons(),
                     event->modifiers(), event->source());
    QCoreApplication::sendEvent(m_target, &copy);
}

void CAreaInputFrame::sendFocusOut() {
    if (!m_target) return;
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(m_target, &focusOut);
}

bool CAreaInputFrame::pressTaken(QMouseEvent* event) {
    // Set before the target is checked, so the flag tells where the press was even when nobody can
    // receive it.
    m_pressedInArea = isAreaHit(event->pos());
    if (m_pressedInArea && forwarding()) {
        forward(event);
        return true;
    }
    sendFocusOut();
    return false;
}

void CAreaInputFrame::mousePressEvent(QMouseEvent* event) {
    if (!takesInput()) return event->accept();
    if (pressTaken(event)) return onAreaPressed();
    QQuickWidget::mousePressEvent(event);
}

void CAreaInputFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!takesInput()) return event->accept();
    if (!pressTaken(event)) QQuickWidget::mouseDoubleClickEvent(event);
}

void CAreaInputFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!takesInput()) return event->accept();
    // A drag that started in the area stays with the target.
    if (forwarding() && (m_pressedInArea || isAreaHit(event->pos()))) forward(event);
    QQuickWidget::mouseMoveEvent(event);
}

void CAreaInputFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (!takesInput()) return event->accept();
    if (forwarding()) {
        // Taken anew from the release point: a drag that leaves the area and ends outside clears
        // the flag, and later keys no longer reach the target. The release itself is forwarded
        // from anywhere, so the target sees the drag end.
        m_pressedInArea = isAreaHit(event->pos());
        forward(event);
    }
    QQuickWidget::mouseReleaseEvent(event);
}

void CAreaInputFrame::wheelEvent(QWheelEvent* event) {
    if (!takesInput()) return event->accept();
    if (forwarding() && isAreaHit(event->position().toPoint())) {
        QCoreApplication::sendEvent(m_target, event);
        return;
    }
    sendFocusOut();
    QQuickWidget::wheelEvent(event);
}

void CAreaInputFrame::keyToTarget(QKeyEvent* event) {
    if (!m_target || event->isAutoRepeat()) return;
    // The flag starts out true, so keys reach the target even before the first press. The QML
    // scene gets the key as well, because the callers go on to the base class.
    if (m_pressedInArea)
        QCoreApplication::sendEvent(m_target, event);
    else
        sendFocusOut();
}

void CAreaInputFrame::keyPressEvent(QKeyEvent* event) {
    if (!takesInput()) return event->accept();
    keyToTarget(event);
    QQuickWidget::keyPressEvent(event);
}

void CAreaInputFrame::keyReleaseEvent(QKeyEvent* event) {
    if (!takesInput()) return event->accept();
    keyToTarget(event);
    QQuickWidget::keyReleaseEvent(event);
}

bool CAreaInputFrame::focusTaken(QFocusEvent* event) {
    if (!m_pressedInArea || !m_target) return false;
    QCoreApplication::sendEvent(m_target, event);
    return true;
}

void CAreaInputFrame::focusInEvent(QFocusEvent* event) {
    if (!takesInput()) return event->accept();
    if (!focusTaken(event)) QQuickWidget::focusInEvent(event);
}

void CAreaInputFrame::focusOutEvent(QFocusEvent* event) {
    if (!takesInput()) return event->accept();
    if (!focusTaken(event)) QQuickWidget::focusOutEvent(event);
}

}  // namespace BIZHUB
