#pragma once

#include <QPointer>
#include <QQuickWidget>
#include <QRegion>

#include "plugins/biz/IBizHub.h"

class QQuickItem;

namespace Terrix {

// The editor's QML overlay over the engine view, the central frame of the
// business main window. The engine render widget stays a window of its own
// under the placeholder item "bizEvent_unigineItem"; the frame hands mouse,
// wheel, key and focus input to it where the engine is hit, and to the QML
// items everywhere else. Where no compositing manager blends the frame's
// translucent pixels, the frame's window leaves out the part of the 3D area
// that no item is drawn over, so that the engine's window shows there.
class CEditFrame : public QQuickWidget, public BIZHUB::IBizHub {
    Q_OBJECT

public:
    explicit CEditFrame(QWidget* parent);

    bool IsFrameValid() override { return true; }
    QWidget* GetWidget() override { return this; }

    void loadSource(const QString& path);
    void setEngineWidget(QWidget* widget);
    // Off: every input event is accepted and dropped.
    void setInputEnabled(bool enabled) { m_inputEnabled = enabled; }
    // Whether the point, in this widget's coordinates, belongs to the engine.
    bool isEngineHit(const QPoint& point) const;

public slots:
    void syncLayout();
    void onFocusObjectChanged(QObject* focusObject);
    void onStatusChanged();
    // The window's shape follows the drawn items while no compositing manager runs.
    void updateShape();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The window manager's close (Alt+F4) closes the tab as the home page's close does, asking first.
    void closeEvent(QCloseEvent* event) override;

private:
    void ForwardMapped(QMouseEvent* event);
    void SendFocusOut();
    // Keys go to the engine while it holds the input; repeats never do.
    void KeyToEngine(QKeyEvent* event);
    bool OverlayHit(const QPoint& point) const;
    // The part of the 3D area, in this widget's coordinates, that no visible QML item is drawn over.
    QRegion engineShownRegion() const;

    QPointer<QWidget> m_engineWidget;
    QQuickItem* m_eventItem = nullptr;
    QQuickItem* m_engineItem = nullptr;
    bool m_inputEnabled = true;
    bool m_engineHasInput = true;
    QRegion m_shape;  // empty while the window keeps its whole rectangle
};

}  // namespace Terrix
