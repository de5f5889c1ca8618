#include "plugins/biz/CVistrelFrame.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/CTitleBar.h"

namespace BIZHUB {

namespace {

const char* const kTitleBarUrl = "qrc:/bizhub/qmls/TitleBar.qml";

// The item that had the active focus last, shared by all frames.
QPointer<QQuickItem>& LastFocusItem() {
    static QPointer<QQuickItem> item;
    return item;
}

}  // namespace

CVistrelFrame::CVistrelFrame(QWidget* parent) : IVistrelFrame(parent) {
    setWindowFlags(Qt::WindowFlags(0x813));
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setAttribute(Qt::WA_TranslucentBackground);
    setClearColor(Qt::transparent);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setFocusPolicy(Qt::StrongFocus);
    CreateTitleBar();
    if (m_titleBar) m_titleBar->setSource(QUrl(QString::fromLatin1(kTitleBarUrl)));
    connect(quickWindow(), &QQuickWindow::activeFocusItemChanged, this,
            [this] { HandFocusTo(quickWindow()->activeFocusItem()); });
}

void CVistrelFrame::CreateTitleBar() {
    if (m_titleBar) return;
    IBizViewContext* context = FindViewContext();
    QWidget* parent = context ? context->GetCentralWidget() : nullptr;
    if (!parent) return;
    m_titleBar = new CTitleBar(parent);
    m_titleBar->Container()->setFixedHeight(40);
    m_titleBar->Container()->show();
}

void CVistrelFrame::HandFocusTo(QQuickItem* item) {
    if (!item || item == LastFocusItem()) return;
    clearFocus();
    activateWindow();
    item->forceActiveFocus();
    LastFocusItem() = item;
}

void CVistrelFrame::SetTitleSource(const QString& url) {
    CreateTitleBar();
    if (m_titleBar) m_titleBar->setSource(QUrl(url));
}

QWidget* CVistrelFrame::GetTitleWidget() {
    return m_titleBar ? m_titleBar->Container() : nullptr;
}

QQuickView* CVistrelFrame::GetTitleBar() {
    return m_titleBar;
}

void CVistrelFrame::SetTitleProperty(const QString& name, const QString& value) {
    if (m_titleBar && m_titleBar->rootObject())
        m_titleBar->rootObject()->setProperty(name.toUtf8().constData(), value);
}

void CVistrelFrame::SetSource(const QString& url) {
    setSource(QUrl(url));
    m_area = rootObject() ? rootObject()->findChild<QQuickItem*>(QStringLiteral("bizEvent")) : nullptr;
    if (!m_area) return;
    connect(m_area, &QQuickItem::xChanged, this, &CVistrelFrame::onSynSize);
    connect(m_area, &QQuickItem::yChanged, this, &CVistrelFrame::onSynSize);
    connect(m_area, &QQuickItem::widthChanged, this, &CVistrelFrame::onSynSize);
    connect(m_area, &QQuickItem::heightChanged, this, &CVistrelFrame::onSynSize);
}

void CVistrelFrame::SetSyncWidget(QWidget* widget) {
    m_sync = widget;
    onSynSize();
}

void CVistrelFrame::onSynSize() {
    if (!Forwarding()) return;
    QPoint corner = mapToGlobal(m_area->position().toPoint());
    if (QWidget* parent = m_sync->parentWidget()) corner = parent->mapFromGlobal(corner);
    m_sync->setGeometry(QRect(corner, m_area->size().toSize()));
}

bool CVistrelFrame::OverArea(const QPoint& pos) const {
    return m_area && rootObject() && rootObject()->childAt(pos.x(), pos.y()) == m_area;
}

void CVistrelFrame::Forward(QMouseEvent* event) {
    const QPointF local = rootObject()->mapToItem(m_area, event->localPos());
    QMouseEvent copy(event->type(), local, event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers(), event->source());
    QCoreApplication::sendEvent(m_sync, &copy);
}

void CVistrelFrame::SyncFocusOut() {
    if (!m_sync) return;
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(m_sync, &focusOut);
}

bool CVistrelFrame::PressInArea(QMouseEvent* event) {
    m_pressedInArea = OverArea(event->pos());
    if (m_pressedInArea && Forwarding()) {
        Forward(event);
        return true;
    }
    SyncFocusOut();
    return false;
}

void CVistrelFrame::mousePressEvent(QMouseEvent* event) {
    if (!PressInArea(event)) IVistrelFrame::mousePressEvent(event);
}

void CVistrelFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!PressInArea(event)) IVistrelFrame::mouseDoubleClickEvent(event);
}

void CVistrelFrame::mouseMoveEvent(QMouseEvent* event) {
    if (Forwarding() && (OverArea(event->pos()) || m_pressedInArea)) Forward(event);
    IVistrelFrame::mouseMoveEvent(event);
}

void CVistrelFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (Forwarding()) {
        m_pressedInArea = OverArea(event->pos());
        Forward(event);
    }
    IVistrelFrame::mouseReleaseEvent(event);
}

void CVistrelFrame::wheelEvent(QWheelEvent* event) {
    if (Forwarding() && OverArea(event->position().toPoint())) {
        QCoreApplication::sendEvent(m_sync, event);
        return;
    }
    SyncFocusOut();
    IVistrelFrame::wheelEvent(event);
}

void CVistrelFrame::KeyToSync(QKeyEvent* event) {
    if (event->isAutoRepeat()) return;
    if (m_pressedInArea && m_sync)
        QCoreApplication::sendEvent(m_sync, event);
    else
        SyncFocusOut();
}

void CVistrelFrame::keyPressEvent(QKeyEvent* event) {
    KeyToSync(event);
    IVistrelFrame::keyPressEvent(event);
}

void CVistrelFrame::keyReleaseEvent(QKeyEvent* event) {
    KeyToSync(event);
    IVistrelFrame::keyReleaseEvent(event);
}

void CVistrelFrame::focusInEvent(QFocusEvent* event) {
    if (m_pressedInArea && m_sync)
        QCoreApplication::sendEvent(m_sync, event);
    else
        IVistrelFrame::focusInEvent(event);
}

void CVistrelFrame::focusOutEvent(QFocusEvent* event) {
    if (m_pressedInArea && m_sync)
        QCoreApplication::sendEvent(m_sync, event);
    else
        IVistrelFrame::focusOutEvent(event);
}

}  // namespace BIZHUB
