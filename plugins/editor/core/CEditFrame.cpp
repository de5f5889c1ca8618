#include "plugins/editor/core/CEditFrame.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtDebug>
#include <qpa/qplatformnativeinterface.h>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/FrameStacking.h"
#include "plugins/editor/core/CEditorContextMgr.h"
#include "plugins/editor/core/CIPC.h"
#include "plugins/editor/core/EditorKeys.h"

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

// Whether a compositing manager blends the frame's translucent pixels over the
// windows below; the X server alone shows them opaque, transparent as black.
bool ScreenBlends(const QWidget& widget) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return true;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QScreen* screen = widget.screen();
    return !native || !screen || native->nativeResourceForScreen("compositingEnabled", screen);
}

// The parts of the area that the visible items with contents under `item` cover, within their clips.
void AddPainted(const QQuickItem& item, QRect clip, QRegion& painted) {
    if (!item.isVisible() || item.opacity() <= 0) return;
    const QRect rect = item.mapRectToScene(item.boundingRect()).toAlignedRect();
    if (item.clip()) clip &= rect;
    if (clip.isEmpty()) return;
    if (item.flags() & QQuickItem::ItemHasContents) painted += rect & clip;
    for (const QQuickItem* child : item.childItems()) AddPainted(*child, clip, painted);
}

}  // namespace

CEditFrame::CEditFrame(QWidget* parent) : CAreaInputFrame(parent) {
    connect(quickWindow(), &QQuickWindow::focusObjectChanged, this, &CEditFrame::onFocusObjectChanged);
    // Queued: the shape changes after the frame has been drawn, not while it is.
    connect(quickWindow(), &QQuickWindow::afterRendering, this, &CEditFrame::updateShape, Qt::QueuedConnection);
    connect(quickWindow(), &QQuickWindow::afterRendering, this, [this] { m_rendered = true; }, Qt::DirectConnection);
    // A compositing manager may start or end while nothing is drawn.
    auto* compositorCheck = new QTimer(this);
    connect(compositorCheck, &QTimer::timeout, this, &CEditFrame::updateShape);
    compositorCheck->start(1000);
}

CEditFrame::~CEditFrame() { disconnect(quickWindow(), nullptr, this, nullptr); }

QRegion CEditFrame::engineShownRegion() const {
    const QQuickItem* eventItem = inputArea();
    if (!eventItem || !inputTarget()) return {};
    const QRect area = eventItem->mapRectToScene(eventItem->boundingRect()).toAlignedRect() & rect();
    QRegion painted;
    AddPainted(*quickWindow()->contentItem(), area, painted);
    return QRegion(area) - painted;
}

void CEditFrame::updateShape() {
    // Without a compositor the engine shows through a hole in the frame where no item is drawn over it.
    const QRegion hole = ScreenBlends(*this) ? QRegion() : engineShownRegion();
    const QRegion shape = hole.isEmpty() ? QRegion() : QRegion(rect()) - hole;
    if (shape == m_shape) return;
    m_shape = shape;
    if (shape.isEmpty())
        clearMask();
    else
        setMask(shape);
    // The frame may have been drawn before its window took in the part an item grew into: drawn again
    // once the new shape is the window's, so that part does not stay as the window system left it.
    update();
}

void CEditFrame::loadSource(const QString& path) {
    connect(this, &QQuickWidget::statusChanged, this, &CEditFrame::onStatusChanged, Qt::UniqueConnection);
    setSource(QUrl(path, QUrl::TolerantMode));
}

void CEditFrame::setEngineWidget(QWidget* widget) {
    setInputTarget(widget);
    // The engine's place in its window follows where that window is found to lie on the screen.
    if (widget) widget->window()->installEventFilter(this);
    syncLayout();
}

bool CEditFrame::eventFilter(QObject* watched, QEvent* event) {
    // Queued: the window's own handling moves the frame first.
    QWidget* engineWidget = inputTarget();
    if (event->type() == QEvent::Move && engineWidget && watched == engineWidget->window())
        QMetaObject::invokeMethod(this, &CEditFrame::syncLayout, Qt::QueuedConnection);
    return CAreaInputFrame::eventFilter(watched, event);
}

void CEditFrame::onStatusChanged() {
    if (status() != QQuickWidget::Ready || !rootObject()) return;
    QQuickItem* eventItem = rootObject()->findChild<QQuickItem*>(QStringLiteral("bizEvent"));
    setInputArea(eventItem);
    m_engineItem = rootObject()->findChild<QQuickItem*>(QStringLiteral("bizEvent_unigineItem"));
    if (!eventItem || !m_engineItem) {
        qWarning() << "not found 'bizEvent' item or 'bizEvent_unigineItem' item";
        return;
    }
    for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                        &QQuickItem::heightChanged})
        connect(m_engineItem, signal, this, &CEditFrame::syncLayout);
    // The placeholder's own top-left corner, wherever it sits in its parent.
    eventItem->setPosition(m_engineItem->mapToItem(rootObject(), QPointF(0, 0)));
    eventItem->setSize(m_engineItem->size());
    syncLayout();
}

void CEditFrame::syncLayout() {
    QWidget* engineWidget = inputTarget();
    QQuickItem* eventItem = inputArea();
    if (!engineWidget || !eventItem || !m_engineItem) return;
    // The engine's window may lie embedded in another client's window, which Qt does not follow.
    BIZHUB::SyncScreenPosition(*engineWidget->window());
    // Through the widget's own place: the items' window is offscreen, its screen position may be stale.
    const QPointF inFrame = m_engineItem->mapToScene(QPointF(0, 0));
    QPoint corner = mapToGlobal(inFrame.toPoint());
    eventItem->setPosition(rootObject()->mapFromScene(inFrame));
    eventItem->setSize(m_engineItem->size());
    if (QWidget* parent = engineWidget->parentWidget()) corner = parent->mapFromGlobal(corner);
    engineWidget->setGeometry(QRect(corner, m_engineItem->size().toSize()));
    updateShape();
}

bool CEditFrame::isEngineHit(const QPoint& point) const {
    QQuickItem* root = rootObject();
    QQuickItem* eventItem = inputArea();
    if (!root || !eventItem) return false;
    if (root->childAt(point.x(), point.y()) != eventItem) return false;
    if (const CEditorContextMgr* context = FindEditorContext(); context && context->dialogShownCount() > 0)
        return false;
    const QList<QQuickItem*> children = eventItem->childItems();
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

void CEditFrame::onAreaPressed() {
    inputArea()->forceActiveFocus();
}

void CEditFrame::mousePressEvent(QMouseEvent* event) {
    if (!inputTarget() || !rootObject()) return event->accept();
    CAreaInputFrame::mousePressEvent(event);
}

void CEditFrame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!inputTarget() || !inputArea()) return event->accept();
    CAreaInputFrame::mouseDoubleClickEvent(event);
}

void CEditFrame::keyPressEvent(QKeyEvent* event) {
    if (IsConsoleKey(event)) return event->accept();
    CAreaInputFrame::keyPressEvent(event);
}

void CEditFrame::closeEvent(QCloseEvent* event) {
    // The tab's own closes of its windows come from the code; the window manager's are spontaneous.
    if (!event->spontaneous()) return CAreaInputFrame::closeEvent(event);
    event->ignore();
    // After the window manager's event: the question runs a loop of its own.
    QTimer::singleShot(0, this, [] {
        if (CIPC* channel = BIZHUB::FindMgr<CIPC>(kIpcMgrName)) channel->RequestClose();
    });
}

void CEditFrame::paintEvent(QPaintEvent* event) {
    CAreaInputFrame::paintEvent(event);
    // The first paint of a rendered picture, not the paints before the page was first rendered.
    QQuickItem* root = rootObject();
    if (m_hiddenPartsAsked || !m_rendered || !root) return;
    m_hiddenPartsAsked = true;
    // Queued: the picture reaches the screen first, when this paint's flush ends.
    if (root->metaObject()->indexOfMethod("makeToolPanels()") >= 0)
        QMetaObject::invokeMethod(root, "makeToolPanels", Qt::QueuedConnection);
}

void CEditFrame::onFocusObjectChanged(QObject* focusObject) {
    auto* item = qobject_cast<QQuickItem*>(focusObject);
    if (!item) return;
    clearFocus();
    if (item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) item->forceActiveFocus();
}

}  // namespace Terrix
