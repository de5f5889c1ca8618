#include "plugins/editor/core/CEditFrame.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtDebug>

#include "plugins/biz/BizLookup.h"
#include "plugins/editor/core/CEditorContextMgr.h"

namespace Terrix {

namespace {

// Panels and dialogs that float over the 3D view and take the clicks inside them.
const char* const kOverlayNames[] = {"regionItem",      "posTransDialog", "compArrayDialog",
                                     "resCategoryItem", "osmWebItem",     "compArrayItem"};

bool ContainsPoint(const QQuickItem* root, const QQuickItem* item, const QPoint& point) {
    return item->isVisible() && item->contains(root->mapToItem(item, QPointF(point)));
}

bool IsConsoleKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_QuoteLeft &&
           (event->modifiers() & ~Qt::KeypadModifier) != (Qt::ControlModifier | Qt::AltModifier);
}

}  // namespace

CEditFrame::CEditFrame(QWidget* parent) : QQuickWidget(parent) {
    // Frameless, with the window-type bits of a sub-window and a window: a top-level over the engine.
    setWindowFlags(Qt::WindowFlags(0x813));
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setAttribute(Qt::WA_TranslucentBackground);
    setClearColor(Qt::transparent);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setFocusPolicy(Qt::StrongFocus);
    connect(quickWindow(), &QQuickWindow::focusObjectChanged, this, &CEditFrame::onFocusObjectChanged);
}

void CEditFrame::loadSource(const QString& path) {
    connect(this, &QQuickWidget::statusChanged, this, &CEditFrame::onStatusChanged, Qt::UniqueConnection);
    setSource(QUrl(path, QUrl::TolerantMode));
}

void CEditFrame::setEngineWidget(QWidget* widget) {
    m_engineWidget = widget;
    syncLayout();
}

void CEditFrame::onStatusChanged() {
    if (status() != QQuickWidget::Ready || !rootObject()) return;
    m_eventItem = rootObject()->findChild<QQuickItem*>(QStringLiteral("bizEvent"));
    m_engineItem = rootObject()->findChild<QQuickItem*>(QStringLiteral("bizEvent_unigineItem"));
    if (!m_eventItem || !m_engineItem) {
        qWarning() << "not found 'bizEvent' item or 'bizEvent_unigineItem' item";
        return;
    }
    for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                        &QQuickItem::heightChanged})
        connect(m_engineItem, signal, this, &CEditFrame::syncLayout);
    // The placeholder's own top-left corner, wherever it sits in its parent.
    m_eventItem->setPosition(m_engineItem->mapToItem(rootObject(), QPointF(0, 0)));
    m_eventItem->setSize(m_engineItem->size());
    syncLayout();
}

void CEditFrame::syncLayout() {
    if (!m_engineWidget || !m_eventItem || !m_engineItem) return;
    QPoint corner = m_engineItem->mapToGlobal(QPointF(0, 0)).toPoint();
    m_eventItem->setPosition(rootObject()->mapFromGlobal(QPointF(corner)));
    m_eventItem->setSize(m_engineItem->size());
    if (QWidget* parent = m_engineWidget->parentWidget()) corner = parent->mapFromGlobal(corner);
    m_engineWidget->setGeometry(QRect(corner, m_engineItem->size().toSize()));
}

bool CEditFrame::isEngineHit(const QPoint& point) const {
    QQuickItem* root = rootObject();
    if (!root || !m_eventItem) return false;
    if (root->childAt(point.x(), point.y()) != m_eventItem) return false;
    if (const CEditorContextMgr* context = FindEditorContext(); context && context->dialogShownCount() > 0)
        return false;
    const QList<QQuickItem*> children = m_eventItem->childItems();
    if (children.size() != 1) return false;
    // The main QML file keeps the items over the 3D view in the first child of that child.
    const QList<QQuickItem*> layers = children.first()->childItems();
    if (!layers.isEmpty())
        for (const QQuickItem* item : layers.first()->childItems())
            if (ContainsPoint(root, item, point)) return false;
    return !OverlayHit(point);
}

bool CEditFrame::OverlayHit(const QPoint& point) const {
    BIZHUB::IBizViewContext* view = BIZHUB::FindViewContext();
    BIZHUB::IBizHub* central = view ? view->GetFrame() : nullptr;
    auto* quick = central ? qobject_cast<QQuickWidget*>(central->GetWidget()) : nullptr;
    QQuickItem* root = quick ? quick->rootObject() : nullptr;
    if (!root) return false;
    for (const char* name : kOverlayNames) {
        const QQuickItem* item = root->findChild<QQuickItem*>(QLatin1String(name));
        if (item && ContainsPoint(rootObject(), item, point)) return true;
    }
    return false;
}

void CEditFrame::ForwardMapped(QMouseEvent* event) {
    const QPointF local = rootObject()->mapToItem(m_eventItem, event->localPos());
    QMouseEvent copy(event->type(), local, event->windowPos(), event->screenPos(), event->button(), event->buttons(),
                     event->modifiers(), event->source());
    QCoreApplication::sendEvent(m_engineWidget, &copy);
}

void CEditFrame::SendFocusOut() {
    if (!m_engineWidget) return;
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(m_engineWidget, &focusOut);
}

void CEditFrame::mousePressEvent(QMouseEvent* event) {
    if (!m_inputEnabled) return event->accept();
    if (!m_engineWidget || !rootObject()) return;
    m_engineHasInput = isEngineHit(event->pos());
    if (m_engineHasInput && m_eventItem) {
        ForwardMapped(event);
        m_eventItem->forceActiveFocus();
        return;
    }
    SendFocusOut();
    QQuickWidget::mousePressEvent(event);
}

void CEditFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_inputEnabled) return event->accept();
    if (!m_engineWidget || !m_eventItem) return;
    m_engineHasInput = isEngineHit(event->pos());
    if (m_engineHasInput) return ForwardMapped(event);
    SendFocusOut();
    QQuickWidget::mouseDoubleClickEvent(event);
}

void CEditFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!m_inputEnabled) return event->accept();
    if (m_engineWidget && m_eventItem) {
        const bool hit = isEngineHit(event->pos());
        if (hit || hit != m_engineHasInput) ForwardMapped(event);
    }
    QQuickWidget::mouseMoveEvent(event);
}

void CEditFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_inputEnabled) return event->accept();
    if (m_engineWidget && m_eventItem) {
        m_engineHasInput = isEngineHit(event->pos());
        ForwardMapped(event);
    }
    QQuickWidget::mouseReleaseEvent(event);
}

void CEditFrame::wheelEvent(QWheelEvent* event) {
    if (!m_inputEnabled) return event->accept();
    if (m_engineWidget && rootObject() && isEngineHit(event->position().toPoint())) {
        QCoreApplication::sendEvent(m_engineWidget, event);
        return;
    }
    SendFocusOut();
    QQuickWidget::wheelEvent(event);
}

void CEditFrame::KeyToEngine(QKeyEvent* event) {
    if (!m_engineWidget || event->isAutoRepeat()) return;
    if (m_engineHasInput)
        QCoreApplication::sendEvent(m_engineWidget, event);
    else
        SendFocusOut();
}

void CEditFrame::keyPressEvent(QKeyEvent* event) {
    if (!m_inputEnabled || IsConsoleKey(event)) return event->accept();
    KeyToEngine(event);
    QQuickWidget::keyPressEvent(event);
}

void CEditFrame::keyReleaseEvent(QKeyEvent* event) {
    if (!m_inputEnabled) return event->accept();
    KeyToEngine(event);
    QQuickWidget::keyReleaseEvent(event);
}

void CEditFrame::focusInEvent(QFocusEvent* event) {
    if (!m_inputEnabled) return event->accept();
    if (m_engineHasInput && m_engineWidget) return void(QCoreApplication::sendEvent(m_engineWidget, event));
    QQuickWidget::focusInEvent(event);
}

void CEditFrame::focusOutEvent(QFocusEvent* event) {
    if (!m_inputEnabled) return event->accept();
    if (m_engineHasInput && m_engineWidget) return void(QCoreApplication::sendEvent(m_engineWidget, event));
    QQuickWidget::focusOutEvent(event);
}

void CEditFrame::onFocusObjectChanged(QObject* focusObject) {
    auto* item = qobject_cast<QQuickItem*>(focusObject);
    if (!item) return;
    clearFocus();
    if (item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) item->forceActiveFocus();
}

}  // namespace Terrix
