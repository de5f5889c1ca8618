/*
 * Embeds a QML view in a widget and turns mouse drags on it into moves of the main window. A press
 * stores the global pointer position, each move applies the difference from the last one, and the
 * release uses m_moved to tell a drag from a click.
 */
#include "plugins/biz/CTitleBar.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QWidget>

#include "plugins/biz/BizLookup.h"

namespace BIZHUB {

CTitleBar::CTitleBar(QWidget* parent) {
    setResizeMode(QQuickView::SizeRootObjectToView);
    // The container takes ownership of this view, so it is deleted along with the container.
    m_container = QWidget::createWindowContainer(this, parent);
    m_container->setAttribute(Qt::WA_AlwaysStackOnTop);
    m_container->setFocusPolicy(Qt::StrongFocus);
    m_container->setMouseTracking(true);
}

void CTitleBar::UpdateMaximized() {
    QWidget* window = FindMainWindow();
    if (window && rootObject()) rootObject()->setProperty("maximized", window->isMaximized());
}

void CTitleBar::mousePressEvent(QMouseEvent* event) {
    QQuickView::mousePressEvent(event);
    // Global positions are used because local ones shift as the window moves under the pointer.
    m_lastPos = event->globalPos();
}

void CTitleBar::mouseMoveEvent(QMouseEvent* event) {
    QQuickView::mouseMoveEvent(event);
    const QPoint previous = m_lastPos;
    m_lastPos = event->globalPos();
    const bool canMove = rootObject() && rootObject()->property("canMove").toBool();
    if (!canMove || event->buttons() == Qt::NoButton ||
        event->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
        return;
    const QPoint delta = m_lastPos - previous;
    if (delta.isNull()) return;
    QWidget* window = FindMainWindow();
    if (!window) return;
    if (window->isMaximized()) {
        // The restored window keeps the pointer over the same share of its bar's width.
        const QPoint local = event->pos();
        // With a normal width of 800, a bar 1600 wide and the pointer at 400, the offset is 200.
        // Multiplying before dividing keeps the integer division from losing the share.
        const int offset = width() > 0 ? window->normalGeometry().width() * local.x() / width() : 0;
        window->showNormal();
        window->move(event->globalPos().x() - offset, event->globalPos().y() - local.y());
        // m_moved isn't set, so a release right after restoring doesn't maximise the window again.
        return;
    }
    window->move(window->pos() + delta);
    m_moved = true;
}

void CTitleBar::mouseReleaseEvent(QMouseEvent* event) {
    QQuickView::mouseReleaseEvent(event);
    if (!m_moved) return;
    m_moved = false;
    QWidget* window = FindMainWindow();
    if (window && window->geometry().top() <= 0 && !window->isMaximized()) window->showMaximized();
}

void CTitleBar::resizeEvent(QResizeEvent* event) {
    QQuickView::resizeEvent(event);
    UpdateMaximized();
}

}  // namespace BIZHUB
