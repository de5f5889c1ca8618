/*
 * Gives a frameless window its resizing, moving and caption double click by filtering the events
 * of its native window. A left press goes to onPress, which picks resize edges first and the
 * caption second and records the pointer and geometry. A resize starts right away, whereas a
 * caption press waits in m_captionPressed until the pointer has moved far enough for startMove. If
 * the system refuses either, m_dragging is set and onDrag follows the pointer until the release.
 */
#include "framework/utility/CFramelessWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "framework/utility/ResizeEdges.h"

namespace NWUTILITY {

CFramelessWindow::CFramelessWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setResizeable(true);
}

void CFramelessWindow::setResizeable(bool resizeable) {
    // Read before the flags change, because afterwards the window is hidden and the old state is
    // lost.
    const bool visible = isVisible();
    m_resizeable = resizeable;
    setWindowFlag(Qt::WindowMaximizeButtonHint, resizeable);
    // Changing the window flags hides a window.
    setVisible(visible);
}

void CFramelessWindow::setResizeableAreaWidth(int width) {
    m_borderWidth = qMax(width, 1);
}

void CFramelessWindow::setTitleBar(QWidget* titleBar) {
    m_titleBar = titleBar;
}

void CFramelessWindow::addIgnoreWidget(QWidget* widget) {
    // Null and repeated widgets are dropped. The stored pointers are only compared, never
    // dereferenced.
    if (widget && !m_ignoreWidgets.contains(widget)) m_ignoreWidgets.append(widget);
}

Qt::Edges CFramelessWindow::resizeEdgesAt(const QPoint& pos) const {
    return m_resizeable ? ResizeEdgesAt(*this, pos, m_borderWidth) : Qt::Edges();
}

bool CFramelessWindow::isCaptionAt(const QPoint& pos) const {
    if (!m_titleBar || !m_titleBar->isVisible()) return false;
    const QPoint local = m_titleBar->mapFrom(this, pos);
    if (!m_titleBar->rect().contains(local)) return false;
    QWidget* child = m_titleBar->childAt(local);
    // The bare bar and ignored widgets drag; any other child, such as a button, keeps its clicks.
    // childAt finds the innermost child, so a widget nested in an ignored one needs its own entry.
    return !child || m_ignoreWidgets.contains(child);
}

void CFramelessWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The native window exists from the first show: its events come here first.
    if (QWindow* window = windowHandle()) {
        // This runs at every show. Installing the filter anew puts it ahead of the others, since
        // Qt calls the last installed filter first.
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

bool CFramelessWindow::onPress(const QPoint& pos, const QPoint& globalPos) {
    const Qt::Edges edges = resizeEdgesAt(pos);
    const bool caption = !edges && isCaptionAt(pos);
    // False lets the press travel on to the widgets.
    if (!edges && !caption) return false;
    m_pressGlobal = globalPos;
    m_pressGeometry = geometry();
    if (caption) {
        m_captionPressed = true;
        return true;
    }
    // Once the system has taken the resize, no drag state is kept here.
    if (windowHandle()->startSystemResize(edges)) return true;
    m_dragging = true;
    m_dragEdges = edges;
    return true;
}

void CFramelessWindow::startMove(const QPoint& globalPos) {
    m_captionPressed = false;
    if (windowHandle()->startSystemMove()) return;
    m_dragging = true;
    m_dragEdges = {};
    // Covers the distance already travelled at once, so the window does not lag behind the pointer
    // by the drag distance.
    onDrag(globalPos);
}

void CFramelessWindow::onDrag(const QPoint& globalPos) {
    // Measured from the press, not from the last event, so rounding or lost events do not add up.
    // Pressed at (100, 100) with the window at (20, 30), a pointer at (112, 105) moves it to (32,
    // 35).
    const QPoint delta = globalPos - m_pressGlobal;
    if (!m_dragEdges) {
        move(m_pressGeometry.topLeft() + delta);
        return;
    }
    setGeometry(DraggedGeometry(*this, m_pressGeometry, m_dragEdges, delta));
}

void CFramelessWindow::updateCursor(const QPoint& pos) {
    const Qt::Edges edges = resizeEdgesAt(pos);
    if (edges)
        setCursor(ResizeCursor(edges));
    else
        unsetCursor();
}

bool CFramelessWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle()) return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) break;
            return onPress(mouse->pos(), mouse->globalPos());
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: with a drag distance of 10, an offset of (6,
            // 3) is still a click and (6, 4) starts the move.
            if (m_captionPressed && (mouse->buttons() & Qt::LeftButton) &&
                (mouse->globalPos() - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
                startMove(mouse->globalPos());
                return true;
            }
            if (m_dragging) {
                onDrag(mouse->globalPos());
                return true;
            }
            // The cursor changes only while no button is held, and the event still reaches the
            // widgets.
            if (mouse->buttons() == Qt::NoButton) updateCursor(mouse->pos());
            break;
        }
        case QEvent::MouseButtonRelease:
            if ((m_dragging || m_captionPressed) &&
                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // The press was kept from the widgets, so its release is too, even when no move
                // came of it.
                m_dragging = m_captionPressed = false;
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            // The caption maximises and restores, as a system title bar does.
            m_captionPressed = false;
            if (m_resizeable && isCaptionAt(static_cast<QMouseEvent*>(event)->pos())) {
                isMaximized() ? showNormal() : showMaximized();
                return true;
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace NWUTILITY
