/*
 * Forwards a Qt widget's input, size and exposure to an attached viewport and drives its frames
 * from a single timer. Input handlers pass their event on first and call ScheduleFrames
 * afterwards, because the viewport's IsIdle answer, which sets the timer's pace, may have changed.
 * Showing or exposing the widget goes through Redraw, which invalidates the viewport before
 * scheduling for the same reason. The viewport is a borrowed pointer that may be null, so each use
 * checks it first.
 */
#include "plugins/engine/widget/CUnigineWidge.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QTimerEvent>
#include <QWheelEvent>

#include <clocale>

#include <xcb/xcb.h>

#include "plugins/engine/widget/EngineKeys.h"
#include "plugins/engine/widget/IViewport.h"

namespace QORA {
namespace UNIGINE {

namespace {

// The native keysym decides when the Qt code gives no engine key: Caps Lock is not in the Qt
// table, but its keysym 0xffe5 gives 275.
int EngineKeyOf(const QKeyEvent& event) {
    if (const int key = EngineKeyFromQtKey(event.key())) return key;
    return EngineKeyFromKeysym(event.nativeVirtualKey());
}

}  // namespace

CUnigineWidge::CUnigineWidge(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    std::setlocale(LC_NUMERIC, "C");
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

CUnigineWidge::~CUnigineWidge() {
    if (m_timerId) killTimer(m_timerId);
    if (m_watched) m_watched->removeEventFilter(this);
}

void CUnigineWidge::SetViewPort(IViewport* viewport) {
    m_viewport = viewport;
    WatchWindow();
    ScheduleFrames();
}

void CUnigineWidge::ScheduleFrames() {
    int interval = -1;
    if (m_viewport && isVisible() && !window()->isMinimized()) interval = m_viewport->IsIdle() ? kIdleTickMs : 0;
    // An unchanged interval leaves the running timer alone; restarting it on each input event
    // would keep pushing back the next 100 ms tick.
    if (interval == m_interval) return;
    if (m_timerId) killTimer(m_timerId);
    m_timerId = interval < 0 ? 0 : startTimer(interval, Qt::CoarseTimer);
    // startTimer returns 0 on failure; storing -1 then makes the next call try again instead of
    // taking a timer as running.
    m_interval = m_timerId ? interval : -1;
}

// The top-level window tells when it is minimised or restored.
void CUnigineWidge::WatchWindow() {
    QWidget* top = window();
    if (top == m_watched) return;
    if (m_watched) m_watched->removeEventFilter(this);
    // A widget that is itself the top-level window needs no filter, since its own event() already
    // sees the state changes.
    m_watched = top == this ? nullptr : top;
    if (m_watched) m_watched->installEventFilter(this);
}

void CUnigineWidge::Redraw() {
    if (m_viewport) m_viewport->Invalidate();
    ScheduleFrames();
}

void CUnigineWidge::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Redraw();
}

void CUnigineWidge::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    ScheduleFrames();
}

bool CUnigineWidge::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
        case QEvent::ParentChange: WatchWindow(); break;
        case QEvent::WindowStateChange:
        case QEvent::Paint: Redraw(); break;
        default: break;
    }
    return handled;
}

bool CUnigineWidge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watched && (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Show ||
                                 event->type() == QEvent::Hide))
        Redraw();
    return QWidget::eventFilter(watched, event);
}

void CUnigineWidge::mousePressEvent(QMouseEvent* event) {
    if (m_viewport) {
        if (event->button() == Qt::LeftButton)
            m_viewport->LeftButtonPress(event);
        else if (event->button() == Qt::MiddleButton)
            m_viewport->MiddleButtonPress(event);
        else if (event->button() == Qt::RightButton)
            m_viewport->RightButtonPress(event);
    }
    ScheduleFrames();
    QWidget::mousePressEvent(event);
}

void CUnigineWidge::mouseReleaseEvent(QMouseEvent* event) {
    if (m_viewport) {
        if (event->button() == Qt::LeftButton)
            m_viewport->LeftButtonRelease(event);
        else if (event->button() == Qt::MiddleButton)
            m_viewport->MiddleButtonRelease(event);
        else if (event->button() == Qt::RightButton)
            m_viewport->RightButtonRelease(event);
    }
    ScheduleFrames();
    QWidget::mouseReleaseEvent(event);
}

void CUnigineWidge::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_viewport) m_viewport->DoubleClick(event);
    ScheduleFrames();
    // QWidget's default double-click handler calls mousePressEvent, so the viewport gets
    // DoubleClick first and then the ordinary press of the same button.
    QWidget::mouseDoubleClickEvent(event);
}

void CUnigineWidge::mouseMoveEvent(QMouseEvent* event) {
    if (m_viewport) m_viewport->MouseMove(int(event->button()), event->pos());
    ScheduleFrames();
    QWidget::mouseMoveEvent(event);
}

void CUnigineWidge::wheelEvent(QWheelEvent* event) {
    if (m_viewport) {
        const QPoint delta = event->angleDelta();
        // A wheel event is passed on along one axis, and vertical wins: (120, 0) goes out as
        // horizontal 120, while (30, 120) goes out as vertical 120 without its x part.
        const bool horizontal = delta.y() == 0 && delta.x() != 0;
        m_viewport->Wheel(horizontal ? Qt::Horizontal : Qt::Vertical, horizontal ? delta.x() : delta.y());
    }
    ScheduleFrames();
    QWidget::wheelEvent(event);
}

void CUnigineWidge::keyPressEvent(QKeyEvent* event) {
    // Auto-repeat is dropped here and in keyReleaseEvent, so a held key reaches the viewport as
    // one press and one release, however long it is down.
    if (m_viewport && !event->isAutoRepeat()) m_viewport->KeyPress(EngineKeyOf(*event), event->text());
    ScheduleFrames();
    QWidget::keyPressEvent(event);
}

void CUnigineWidge::keyReleaseEvent(QKeyEvent* event) {
    if (m_viewport && !event->isAutoRepeat()) m_viewport->KeyRelease(EngineKeyOf(*event));
    ScheduleFrames();
    QWidget::keyReleaseEvent(event);
}

void CUnigineWidge::focusInEvent(QFocusEvent* event) {
    if (m_viewport) m_viewport->FocusIn(event);
    Redraw();
    QWidget::focusInEvent(event);
}

void CUnigineWidge::focusOutEvent(QFocusEvent* event) {
    if (m_viewport) m_viewport->FocusOut(QGuiApplication::focusWindow());
    Redraw();
    QWidget::focusOutEvent(event);
}

void CUnigineWidge::resizeEvent(QResizeEvent* event) {
    if (m_viewport) m_viewport->Resize(event);
    ScheduleFrames();
}

void CUnigineWidge::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timerId) return;
    if (m_viewport && isVisible()) m_viewport->Frame();
    // The frame just run can change the pace: after a drawn frame CViewport is not idle and the
    // interval stays 0; once a frame draws nothing and no button or key is held, it becomes 100
    // ms.
    ScheduleFrames();
}

// The X server's focus changes of the native window reach the viewport as
// focus events; Qt goes on to handle them as well, so that its own focus
// tracking stays right. Keys and buttons come through Qt's events.
bool CUnigineWidge::nativeEvent(const QByteArray& eventType, void* message, long* result) {
    if (!message || !m_viewport || eventType != "xcb_generic_event_t")
        return QWidget::nativeEvent(eventType, message, result);
    // X11 sets the top bit of the type on events sent by another client; masking it lets 0x89
    // count as type 9, XCB_FOCUS_IN.
    const uint8_t type = static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f;
    if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
        QFocusEvent focus(type == XCB_FOCUS_IN ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(this, &focus);
    }
    return QWidget::nativeEvent(eventType, message, result);
}

}  // namespace UNIGINE
}  // namespace QORA
