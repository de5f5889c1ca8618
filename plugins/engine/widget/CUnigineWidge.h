#pragma once

#include <QWidget>

#include "plugins/engine/widget/IUnigineWidget.h"

namespace QORA {
namespace UNIGINE {

// The widget in whose native window the engine draws. Qt never paints it; its
// zero-interval timer runs one engine frame per tick while it is visible, and
// its input goes to the attached viewport.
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

private:
    int m_timerId = 0;
    IViewport* m_viewport = nullptr;
};

}  // namespace UNIGINE
}  // namespace QORA
