/*
 * Supports resizing a window by dragging its border: one function finds the edges under the
 * pointer, one gives the matching cursor, and one computes the new rectangle from the state at the
 * press.
 */
#include "framework/utility/ResizeEdges.h"

#include <QWidget>

namespace NWUTILITY {

Qt::Edges ResizeEdgesAt(const QWidget& window, const QPoint& pos, int border) {
    if (window.isMaximized() || window.isFullScreen()) return {};
    // Equal minimum and maximum mean a fixed size in that direction, so its edges are not offered.
    const bool widthChanges = window.minimumWidth() != window.maximumWidth();
    const bool heightChanges = window.minimumHeight() != window.maximumHeight();
    const int w = window.width(), h = window.height();
    Qt::Edges edges;
    if (widthChanges && pos.x() >= 0 && pos.x() < border) edges |= Qt::LeftEdge;
    if (widthChanges && pos.x() >= w - border && pos.x() < w) edges |= Qt::RightEdge;
    if (heightChanges && pos.y() >= h - border && pos.y() < h) edges |= Qt::BottomEdge;
    if (heightChanges && pos.y() >= 0 && pos.y() < border) edges |= Qt::TopEdge;
    // Both bits in a corner band: the corner, when both directions change.
    return edges;
}

// delta is the whole movement since the press, not since the last mouse event, because each result
// starts from the pressed rectangle.
QRect DraggedGeometry(const QWidget& window, const QRect& pressed, Qt::Edges edges, const QPoint& delta) {
    QRect rect = pressed;
    const auto boundedWidth = [&](int w) { return qBound(window.minimumWidth(), w, window.maximumWidth()); };
    const auto boundedHeight = [&](int h) {
        return qBound(window.minimumHeight(), h, window.maximumHeight());
    };
    // QRect's right() is left + width - 1, hence the + 1. With left 100, width 400 and a drag of
    // 50, right is 499 and left becomes 500 - 350 = 150. Bounding the width rather than the
    // position keeps the opposite edge still at the limit.
    if (edges & Qt::LeftEdge) rect.setLeft(rect.right() + 1 - boundedWidth(pressed.width() - delta.x()));
    if (edges & Qt::RightEdge) rect.setWidth(boundedWidth(pressed.width() + delta.x()));
    if (edges & Qt::TopEdge) rect.setTop(rect.bottom() + 1 - boundedHeight(pressed.height() - delta.y()));
    if (edges & Qt::BottomEdge) rect.setHeight(boundedHeight(pressed.height() + delta.y()));
    return rect;
}

Qt::CursorShape ResizeCursor(Qt::Edges edges) {
    // Corners are compared before single edges, since the bit test below would also match them.
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        return Qt::SizeBDiagCursor;
    if (edges & (Qt::LeftEdge | Qt::RightEdge)) return Qt::SizeHorCursor;
    if (edges) return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

}  // namespace NWUTILITY
