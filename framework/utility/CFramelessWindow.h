#pragma once

#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRect>

namespace NWUTILITY {

// A main window without the system title bar and border that still resizes at
// its edges and corners and moves by a title bar of the application's own.
// The window asks the window manager to move or resize it; where there is
// none that can (no window manager, or one without the protocol), it moves
// and resizes itself. A move starts only once the pointer has left the press
// by the drag distance, so that a double click on the caption, which
// maximises and restores, reaches the window before the window manager
// takes the pointer.
class CFramelessWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit CFramelessWindow(QWidget* parent = nullptr);

    void setResizeable(bool resizeable = true);
    bool isResizeable() const { return m_resizeable; }
    // The width of the resize band at the edges, at least 1 pixel (default 5).
    void setResizeableAreaWidth(int width = 5);

protected:
    // The widget that acts as the caption; its children do not drag the
    // window, except those in the ignore list.
    void setTitleBar(QWidget* titleBar);
    void addIgnoreWidget(QWidget* widget);

    // The edges a press at the window position would resize; none when the
    // window cannot be resized there.
    Qt::Edges resizeEdgesAt(const QPoint& pos) const;
    // Whether a press at the window position drags the window.
    bool isCaptionAt(const QPoint& pos) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool onPress(const QPoint& pos, const QPoint& globalPos);
    // Hands a caption press that became a drag to the window manager, or drags itself.
    void startMove(const QPoint& globalPos);
    void onDrag(const QPoint& globalPos);
    void updateCursor(const QPoint& pos);

    QPointer<QWidget> m_titleBar;  // borrowed; forgotten when it is destroyed
    QList<QWidget*> m_ignoreWidgets;  // borrowed
    int m_borderWidth = 5;
    bool m_resizeable = true;

    // A press on the caption that may still become a move or a double click.
    bool m_captionPressed = false;
    // The drag this window runs itself: the edges it resizes (none for a move).
    bool m_dragging = false;
    Qt::Edges m_dragEdges;
    QPoint m_pressGlobal;
    QRect m_pressGeometry;
};

}  // namespace NWUTILITY
