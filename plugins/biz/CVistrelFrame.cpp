/*
 * Joins a QML overlay to a native widget and a separate title bar. The title bar is made when a
 * central widget exists, and focus changes in the QML scene activate this window. The geometry of
 * the "bizEvent" item drives that of the sync widget through onSynSize.
 */
#include "plugins/biz/CVistrelFrame.h"

#include <QQuickItem>
#include <QQuickWindow>

#include "plugins/biz/BizLookup.h"
#include "plugins/biz/CTitleBar.h"

namespace BIZHUB {

namespace {

const char* const kTitleBarUrl = "qrc:/bizhub/qmls/TitleBar.qml";

// The item that had the active focus last, shared by all frames.
QPointer<QQuickItem>& LastFocusItem() {
    // A QPointer turns null when its item is deleted, so the comparison in HandFocusTo never meets
    // a dangling pointer.
    static QPointer<QQuickItem> item;
    return item;
}

}  // namespace

CVistrelFrame::CVistrelFrame(QWidget* parent) : IVistrelFrame(parent) {
    CreateTitleBar();
    if (m_titleBar) m_titleBar->setSource(QUrl(QString::fromLatin1(kTitleBarUrl)));
    connect(quickWindow(), &QQuickWindow::activeFocusItemChanged, this,
            [this] { HandFocusTo(quickWindow()->activeFocusItem()); });
}

// Does nothing once the bar exists or while there is no central widget. SetTitleSource calls it
// again, so a bar that couldn't be made in the constructor can still appear later.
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
    // The value goes to the current root object only: it is dropped before the QML has loaded, and
    // has to be set again after a new title source.
    if (m_titleBar && m_titleBar->rootObject())
        m_titleBar->rootObject()->setProperty(name.toUtf8().constData(), value);
}

void CVistrelFrame::SetSource(const QString& url) {
    setSource(QUrl(url));
    QQuickItem* area = rootObject() ? rootObject()->findChild<QQuickItem*>(QStringLiteral("bizEvent")) : nullptr;
    // Also called with null, so an area of the previous source doesn't stay in use.
    setInputArea(area);
    if (!area) return;
    for (auto changed : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                         &QQuickItem::heightChanged})
        connect(area, changed, this, &CVistrelFrame::onSynSize);
}

void CVistrelFrame::SetSyncWidget(QWidget* widget) {
    setInputTarget(widget);
    // Places the new widget at once instead of waiting for the area's next change.
    onSynSize();
}

void CVistrelFrame::onSynSize() {
    QQuickItem* area = inputArea();
    QWidget* sync = inputTarget();
    if (!area || !sync) return;
    QPoint corner = mapToGlobal(area->position().toPoint());
    // A child widget is placed in its parent's coordinates. An area at (10, 50) in a frame at
    // global (100, 100) has its corner at (110, 150); for a parent at global (60, 70) that becomes
    // (50, 80).
    if (QWidget* parent = sync->parentWidget()) corner = parent->mapFromGlobal(corner);
    sync->setGeometry(QRect(corner, area->size().toSize()));
}

}  // namespace BIZHUB
