#pragma once

#include <QPointer>
#include <QWidget>

#include "plugins/engine/widget/IUnigineWidget.h"

namespace QORA {
namespace UNIGINE {

// The widget in whose native window the engine draws. Qt never paints it; its
// zero-interval timer runs one engine frame per tick while it is visible and
// its window is not minimised, and its input goes to the attached viewport.
// While the viewport is idle the timer ticks every kIdleTickMs only.
class CUnigineWidge : public QWidget, public IUnigineWidget {
    Q_OBJECT
    Q_INTERFACES(QORA::UNIGINE::IUnigineWidget)

public:
    // Sets the process's numeric locale to "C": the engine reads numbers with a point.
    explicit CUnigineWidge(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~CUnigineWidge() override;

    QWidget* GetWidget() override { return this; }
    void SetViewPort(IViewport* viewport) override;
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kIdleTickMs = 100;

    // Runs, slows or stops the frame timer as the viewport and the window are.
    void ScheduleFrames();
    void WatchWindow();
    void Redraw();

    int m_timerId = 0;
    int m_interval = -1;  // of the running timer; -1 with none
    QPointer<QWidget> m_watched;
    IViewport* m_viewport = nullptr;
};

}  // namespace UNIGINE
}  // namespace QORA
