#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace NWUTILITY {

// The edges of the window that a press at the window position resizes: those
// within `border` pixels of it, in the directions the window's size may
// change; none for a maximised or full-screen window.
Qt::Edges ResizeEdgesAt(const QWidget& window, const QPoint& pos, int border);

// The window's rectangle after a drag of the edges by delta from the
// rectangle at the press, kept within the window's minimum and maximum size.
QRect DraggedGeometry(const QWidget& window, const QRect& pressed, Qt::Edges edges, const QPoint& delta);

// The cursor that shows a resize of these edges; the arrow for none.
Qt::CursorShape ResizeCursor(Qt::Edges edges);

}  // namespace NWUTILITY
