/*
 * Turns left-button drags in a widget's window into moves and resizes of that widget. The
 * application-wide event filter sends presses and moves to OnPress and OnMove. A press picks the
 * edges, or none for a move, and asks the window system to take over; if it declines, m_dragging
 * stays set until the release and OnMove changes the geometry.
 */
#include "framework/utility/CWidgetResizeHandler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "framework/utility/ResizeEdges.h"

namespace NWUTILITY {

CWidgetResizeHandler::CWidgetResizeHandler(QWidget* widget, QWidget* child)
    : QObject(widget), m_widget(widget) {
    Q_UNUSED(child);
    qApp->installEventFilter(this);
}

CWidgetResizeHandler::~CWidgetResizeHandler() = default;

void CWidgetResizeHandler::setMovingEnabled(bool enabled) {
    m_movingEnabled = enabled;
}

void CWidgetResizeHandler::setActive(Action action, bool active) {
    if (action == Move) m_moveActive = active;
    if (action == Resize) m_resizeActive = active;
}

bool CWidgetResizeHandler::isActive(Action action) const {
    // Moving needs both of its switches on, resizing only its one.
    return action == Move ? m_moveActive && m_movingEnabled : m_resizeActive;
}

void CWidgetResizeHandler::setBorderWidth(int width) {
    m_border = qMax(width, 1);
}

bool CWidgetResizeHandler::IsOurs(QObject* watched) const {
    // Mouse events reach a window before its widgets; native children's
    // windows (window containers, native widgets) have the widget's window above them.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !m_widget || !m_widget->isVisible()) return false;
    // The walk follows parents only, so an embedded child window counts while a separate dialog,
    // which has no parent window, does not.
    for (QWindow* w = window; w; w = w->parent())
        if (w == m_widget->windowHandle()) return true;
    return false;
}

bool CWidgetResizeHandler::OnPress(QMouseEvent* mouse) {
    if (mouse->button() != Qt::LeftButton) return false;
    // The event's own position is relative to the window that got it, perhaps a child, so the
    // global one is mapped to the widget.
    const QPoint pos = m_widget->mapFromGlobal(mouse->globalPos());
    m_edges = m_resizeActive && m_widget->rect().contains(pos) ? ResizeEdgesAt(*m_widget, pos, m_border)
                                                               : Qt::Edges();
    if (!m_edges && !isActive(Move)) return false;
    m_pressGlobal = mouse->globalPos();
    m_pressGeometry = m_widget->geometry();
    QWindow* window = m_widget->windowHandle();
    // When the system takes over, m_dragging stays false and the handler leaves the rest of the
    // drag alone.
    if (window && (m_edges ? window->startSystemResize(m_edges) : window->startSystemMove())) return true;
    m_dragging = true;
    return true;
}

bool CWidgetResizeHandler::OnMove(QMouseEvent* mouse) {
    if (m_dragging) {
        // Measured from the press, not from the last move, so nothing adds up: pressed at x 100
        // and moved to 130, then 120, the widget ends 20 to the right of its start.
        const QPoint delta = mouse->globalPos() - m_pressGlobal;
        if (m_edges)
            m_widget->setGeometry(DraggedGeometry(*m_widget, m_pressGeometry, m_edges, delta));
        else
            m_widget->move(m_pressGeometry.topLeft() + delta);
        return true;
    }
    if (mouse->buttons() != Qt::NoButton || !m_resizeActive) return false;
    const QPoint pos = m_widget->mapFromGlobal(mouse->globalPos());
    const Qt::Edges edges =
        m_widget->rect().contains(pos) ? ResizeEdgesAt(*m_widget, pos, m_border) : Qt::Edges();
    if (edges) {
        m_widget->setCursor(ResizeCursor(edges));
        m_cursorSet = true;
    } else if (m_cursorSet) {
        // Done only after this handler set a cursor, so that a cursor the widget got elsewhere is
        // not dropped on each move.
        m_widget->unsetCursor();
        m_cursorSet = false;
    }
    return false;
}

bool CWidgetResizeHandler::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return IsOurs(watched) && OnPress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return IsOurs(watched) && OnMove(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            // There is no IsOurs test here, so the drag ends whichever object gets the release.
            if (m_dragging && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                m_dragging = false;
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace NWUTILITY
