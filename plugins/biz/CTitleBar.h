#pragma once

#include <QPoint>
#include <QQuickView>

namespace BIZHUB {

// The QML title bar of a frame, shown in the main window through a window
// container. While its QML says "canMove" and a button is held it drags the
// main window; a drag of a maximised window restores it under the pointer,
// and a drag released at the screen's top edge maximises it. It tells its
// QML whether the main window is "maximized".
class CTitleBar : public QQuickView {
    Q_OBJECT

public:
    explicit CTitleBar(QWidget* parent);
    QWidget* Container() const { return m_container; }
    // Tells the QML whether the main window is maximised.
    void UpdateMaximized();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_container = nullptr;
    QPoint m_lastPos;
    bool m_moved = false;
};

}  // namespace BIZHUB
