#pragma once

#include <QPointer>

#include "plugins/biz/IVistrelFrame.h"

class QQuickItem;

namespace BIZHUB {

class CTitleBar;

// The title-bar frame: a transparent top-level QML overlay over the engine
// view and a QML title bar in the main window's grid.
class CVistrelFrame : public IVistrelFrame {
    Q_OBJECT

public:
    explicit CVistrelFrame(QWidget* parent);

    void SetTitleSource(const QString& url) override;
    QWidget* GetTitleWidget() override;
    QQuickView* GetTitleBar() override;
    void SetTitleProperty(const QString& name, const QString& value) override;
    bool IsFrameValid() override { return true; }
    QWidget* GetWidget() override { return this; }

    void SetSource(const QString& url) override;
    QQuickWidget* GetQuickWidget() override { return this; }
    void SetSyncWidget(QWidget* widget) override;

public slots:
    void onSynSize();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void CreateTitleBar();
    void HandFocusTo(QQuickItem* item);
    bool OverArea(const QPoint& pos) const;
    bool Forwarding() const { return m_sync && m_area; }
    void Forward(QMouseEvent* event);
    void SyncFocusOut();
    // Press and double click: the area's input goes to the sync widget.
    bool PressInArea(QMouseEvent* event);
    // Keys while the area holds the input go to the sync widget.
    void KeyToSync(QKeyEvent* event);

    CTitleBar* m_titleBar = nullptr;
    QQuickItem* m_area = nullptr;
    QPointer<QWidget> m_sync;
    bool m_pressedInArea = true;
};

}  // namespace BIZHUB
