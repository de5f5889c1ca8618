#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QWidget;

namespace NWUTILITY {

// Resizes a frameless top-level widget by its border and, when moving is on,
// moves it by a drag anywhere in it. It watches the pointer over the whole
// widget, its native child windows included (an engine view, a QML title
// bar), so the border works wherever it lies. The window manager moves and
// resizes when it can; where none can, the handler does.
class CWidgetResizeHandler : public QObject {
    Q_OBJECT

public:
    enum Action { Move = 1, Resize = 2 };

    // Becomes a child of the widget. child: reserved, may be null.
    explicit CWidgetResizeHandler(QWidget* widget, QWidget* child = nullptr);
    ~CWidgetResizeHandler() override;

    void setMovingEnabled(bool enabled);
    void setActive(Action action, bool active);
    bool isActive(Action action) const;
    // The width of the band along the border, at least 1 pixel (default 5).
    void setBorderWidth(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnPress(QMouseEvent* mouse);
    bool OnMove(QMouseEvent* mouse);
    // Whether the event belongs to the widget's window or one of its children.
    bool IsOurs(QObject* watched) const;

    QPointer<QWidget> m_widget;
    int m_border = 5;
    bool m_movingEnabled = true;
    bool m_moveActive = true;
    bool m_resizeActive = true;
    bool m_dragging = false;
    Qt::Edges m_edges;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
    bool m_cursorSet = false;
};

}  // namespace NWUTILITY
