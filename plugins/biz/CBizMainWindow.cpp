/*
 * Hosts the engine's widget in a frameless window and keeps a separate frame window placed exactly
 * over it. SetUp comes first: it makes the resize handler and, given an engine context, the grid
 * that SetFrame requires. SetFrame then adds the title bar and adopts the frame. As the frame is a
 * window of its own, moves, resizes and reparenting all lead back to UpdateFrameGeometry, which
 * positions it and restores its stacking.
 */
#include "plugins/biz/CBizMainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QQuickItem>
#include <QQuickView>
#include <QWindow>

#include <xcb/xproto.h>

#include "framework/utility/CWidgetResizeHandler.h"
#include "framework/utility/TabWindowRect.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/FrameStacking.h"
#include "plugins/biz/IBizHub.h"
#include "plugins/engine/widget/IUnigineWidget.h"

namespace BIZHUB {

namespace {

using QORA::UNIGINE::IUnigineContextMgr;

IUnigineContextMgr* ContextMgr() {
    return FindMgr<IUnigineContextMgr>(QORA::UNIGINE::kContextMgrName);
}

bool AppFlag(const char* name) {
    // A property that was never set reads as false.
    return qApp->property(name).toBool();
}

void SetWindowColour(QWidget* window, const QColor& colour) {
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, colour);
    window->setPalette(palette);
}

}  // namespace

CBizMainWindow::CBizMainWindow() = default;

void CBizMainWindow::SetUp() {
    setWindowFlag(Qt::FramelessWindowHint);
    setMinimumSize(1280, 768);
    // Stays transparent while the engine starts; the last line of SetUp gives the window its final
    // colour.
    SetWindowColour(this, Qt::transparent);
    // The title bar moves the window; the handler only resizes it.
    m_resizeHandler = new NWUTILITY::CWidgetResizeHandler(this);
    m_resizeHandler->setMovingEnabled(false);
    m_resizeHandler->setActive(NWUTILITY::CWidgetResizeHandler::Resize, true);
    setGeometry(NWUTILITY::TabWindowRect());
    const bool showLater = AppFlag("ShowLatter");
    if (!showLater) AppFlag("FullScreen") ? showMaximized() : showNormal();

    IUnigineContextMgr* context = ContextMgr();
    // Without a context there is no grid either, and SetFrame then declines any frame.
    if (!context) return;
    m_central = new QWidget(this);
    m_central->setAutoFillBackground(true);
    QWidget* engine = context->GetUnigineWidget()->GetWidget();
    engine->setParent(m_central);
    const bool started = context->CreateViewport(this);
    m_grid = new QGridLayout(m_central);
    m_grid->setSpacing(0);
    // Row 0 is left free for the title widget that SetFrame adds.
    m_grid->addWidget(engine, 1, 0);
    m_grid->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(m_central);
    setContentsMargins(1, 1, 1, 1);
    // The caller shows the window later, so neither the wait for the engine nor the final colour
    // applies here.
    if (showLater) return;
    // The loop below keeps SetUp from returning until OnContextReady has run. It sleeps between
    // events and looks at the flag after each round, so other handlers of this window can run
    // before SetUp ends.
    m_central->show();
    // An engine that did not start never reports its first world.
    while (started && !m_engineReady) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    SetWindowColour(this, QColor(30, 34, 53));
}

void CBizMainWindow::SetFrame(IBizHub* frame) {
    // The first frame stays; a later one is ignored.
    if (m_frame || !frame || !m_grid) return;
    m_frame = frame;
    m_frameWidget = frame->GetWidget();
    if (QWidget* title = frame->GetTitleWidget()) m_grid->addWidget(title, 0, 0);
    frame->GetWidget()->setAttribute(Qt::WA_AlwaysStackOnTop);
    // Each show writes the frame's window anew, without the owner the window manager keeps it over.
    m_frameWidget->winId();
    // The winId call has forced the native window into being; before that windowHandle may be
    // null.
    if (QWindow* handle = m_frameWidget->windowHandle())
        connect(handle, &QWindow::visibleChanged, this, &CBizMainWindow::KeepFrameAbove, Qt::QueuedConnection);
    // Lets pending layout work finish, so the cell measured next takes account of the new title
    // row.
    QCoreApplication::processEvents();
    UpdateFrameGeometry();
}

void CBizMainWindow::SetResizeable(bool resizeable) {
    // Requires SetUp to have run, since the handler is made there.
    m_resizeHandler->setActive(NWUTILITY::CWidgetResizeHandler::Resize, resizeable);
}

void CBizMainWindow::UpdateFrameGeometry() {
    if (IBizHub* frame = Frame()) {
        if (!m_grid) return;
        // Comes before mapToGlobal, whose result depends on the screen position Qt holds for this
        // window.
        SyncScreenPosition(*this);
        QRect cell = m_grid->cellRect(1, 0);
        // A size given in m_frameSize replaces the cell's size but not its corner; a zero width or
        // height leaves the cell as it is.
        if (m_frameSize.width() != 0 && m_frameSize.height() != 0) cell.setSize(m_frameSize.size());
        // The cell is in the coordinates of the central widget, which the contents margins set one
        // pixel in from the window's corner; the added point makes up for that.
        const QPoint corner = mapToGlobal(cell.topLeft()) + QPoint(1, 1);
        frame->GetWidget()->setGeometry(QRect(corner, cell.size()));
        KeepFrameAbove();
        return;
    }
    // Before a frame is set, the engine widget is stretched over the whole window instead.
    if (IUnigineContextMgr* context = ContextMgr())
        context->GetUnigineWidget()->GetWidget()->setGeometry(0, 0, width(), height());
}

void CBizMainWindow::KeepFrameAbove() {
    if (m_frameWidget && m_frameWidget->isVisible()) KeepFrameAboveOwner(*m_frameWidget, *this);
}

void CBizMainWindow::OnReparented() {
    KeepFrameAbove();
    UpdateFrameGeometry();
}

// The mask drops the top bit of the type, which X11 sets on events sent by another client. The
// reaction is queued, so it runs after this event has been dealt with.
bool CBizMainWindow::nativeEvent(const QByteArray& eventType, void* message, long* result) {
    // Embedded into the home page's window, the frame follows into that window's stacking group, and
    // the window's place on the screen is the embedding's.
    if (eventType == "xcb_generic_event_t" &&
        (static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_REPARENT_NOTIFY)
        QMetaObject::invokeMethod(this, &CBizMainWindow::OnReparented, Qt::QueuedConnection);
    // The event is just watched; Qt still handles it and decides the result.
    return QMainWindow::nativeEvent(eventType, message, result);
}

void CBizMainWindow::OnContextReady() {
    // Ends the wait in SetUp.
    m_engineReady = true;
}

void CBizMainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    UpdateFrameGeometry();
}

void CBizMainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    UpdateFrameGeometry();
}

void CBizMainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !Frame()) return;
    QQuickView* title = m_frame->GetTitleBar();
    // The root object is null until the title's QML has loaded, hence the second test.
    if (title && title->rootObject()) title->rootObject()->setProperty("maximized", isMaximized());
}

void CBizMainWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Deletion waits for the event loop, as this handler is still running on the object; the
    // window must therefore live on the heap.
    deleteLater();
    // With a non-empty "ipcServer" property, closing the window does not ask the application to
    // quit.
    if (qApp->property("ipcServer").toString().isEmpty()) QCoreApplication::quit();
}

}  // namespace BIZHUB
