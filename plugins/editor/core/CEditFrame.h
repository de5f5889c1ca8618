#pragma once

#include <QRegion>

#include "plugins/biz/CAreaInputFrame.h"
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
class CEditFrame : public BIZHUB::CAreaInputFrame, public BIZHUB::IBizHub {
    Q_OBJECT

public:
    explicit CEditFrame(QWidget* parent);
    // The quick window outlives this part of the frame: its signals no longer reach it.
    ~CEditFrame() override;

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
    bool isAreaHit(const QPoint& point) const override { return isEngineHit(point); }
    bool takesInput() const override { return m_inputEnabled; }
    void onAreaPressed() override;
    // Until the engine view and the QML are there, presses do nothing.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // The console key never reaches the engine or the QML.
    void keyPressEvent(QKeyEvent* event) override;
    // The window manager's close (Alt+F4) closes the tab as the home page's close does, asking first.
    void closeEvent(QCloseEvent* event) override;
    // Once the first picture is drawn, the page makes the parts it keeps hidden until then.
    void paintEvent(QPaintEvent* event) override;

private:
    bool OverlayHit(const QPoint& point) const;
    // The part of the 3D area, in this widget's coordinates, that no visible QML item is drawn over.
    QRegion engineShownRegion() const;

    QQuickItem* m_engineItem = nullptr;
    bool m_inputEnabled = true;
    bool m_rendered = false;  // the page has been rendered at least once
    bool m_hiddenPartsAsked = false;
    QRegion m_shape;  // empty while the window keeps its whole rectangle
};

}  // namespace Terrix
