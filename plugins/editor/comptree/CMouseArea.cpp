/*
 * Turns raw mouse events on tree rows into press, double-click, hover and drag signals, and sets
 * the application's override cursor to match. Presses are counted within a timer window; the first
 * move after a press starts a drag, and a release ends it. Hovering is worked out by an
 * application-wide event filter in each row, because the pressed row holds the mouse during a drag
 * and the others would get no events. Range selection walks the item model from a shared anchor
 * and asks the QML tree which rows are open.
 */
#include "plugins/editor/comptree/CMouseArea.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QSet>
#include <QStandardItemModel>

namespace Terrix {

namespace {

constexpr int kDoubleClickWindowMs = 1000;

struct SSharedMouseState {
    bool dragging = false;
    QSet<CMouseArea*> hovered;
    // Compared by address in collectRange and not dereferenced.
    QStandardItem* anchor = nullptr;
    // Whether the override cursor on top of the stack is ours.
    bool cursorSet = false;
};

SSharedMouseState& Shared() {
    static SSharedMouseState state;
    return state;
}

QStandardItemModel* StandardModelOf(QItemSelectionModel* selection) {
    return selection ? qobject_cast<QStandardItemModel*>(selection->model()) : nullptr;
}

}  // namespace

CMouseArea::CMouseArea(QQuickItem* parent) : QQuickItem(parent), m_clickTimer(this) {
    // A QQuickItem accepts no mouse buttons by default, so without this the press handler would
    // not run.
    setAcceptedMouseButtons(Qt::AllButtons);
    setFlag(ItemAcceptsInputMethod);
    setFlag(ItemAcceptsDrops);
    setFlag(ItemIsFocusScope);
    QCoreApplication::instance()->installEventFilter(this);
    connect(&m_clickTimer, &QTimer::timeout, this, &CMouseArea::onTimeout);
}

CMouseArea::~CMouseArea() {
    // A row that goes during a drag must not stay among the rows entered.
    Shared().hovered.remove(this);
}

void CMouseArea::setTreeItem(QQuickItem* pcItem) {
    m_treeItem = pcItem;
}

void CMouseArea::selectItem(const QModelIndex& beginIndex, QItemSelectionModel* pcSelect) {
    QStandardItemModel* model = StandardModelOf(pcSelect);
    Shared().anchor = model ? model->itemFromIndex(beginIndex) : nullptr;
    if (pcSelect) pcSelect->select(beginIndex, QItemSelectionModel::ClearAndSelect);
}

void CMouseArea::selectAllItems(const QModelIndex& endIndex, QItemSelectionModel* pcSelect) {
    if (!pcSelect) return;
    QStandardItemModel* model = StandardModelOf(pcSelect);
    // A walk that met only one end of its range leaves this set, so each walk has to reset it.
    m_inRange = false;
    pcSelect->clearSelection();
    m_range.clear();
    if (model) collectRange(model->invisibleRootItem(), model->itemFromIndex(endIndex));
    pcSelect->select(m_range, QItemSelectionModel::Select);
}

// Walks depth first, which is the order of the view. Whichever of anchor and end comes first opens
// the range and the other closes it: with rows A to D, anchor C and end A, the walk takes A, B and
// C. If both are the same row, that row alone completes the range.
bool CMouseArea::collectRange(QStandardItem* item, QStandardItem* end) {
    const QModelIndex index = item->index();
    const QStandardItem* anchor = Shared().anchor;
    if (item == anchor || item == end) {
        if (m_inRange || anchor == end) {
            m_range.select(index, index);
            m_inRange = false;
            return true;
        }
        m_inRange = true;
    }
    if (m_inRange) m_range.select(index, index);
    QVariant expanded;
    // The invisible root is asked as well, with an invalid index, so "hasExpand" must answer true
    // for it or no row is reached. A missing tree view or a failed call counts as closed.
    if (!m_treeItem || !QMetaObject::invokeMethod(m_treeItem, "hasExpand", Q_RETURN_ARG(QVariant, expanded),
                                                  Q_ARG(QVariant, QVariant::fromValue(index))))
        return false;
    if (!expanded.toBool()) return false;
    for (int row = 0; row < item->rowCount(); ++row)
        if (QStandardItem* child = item->child(row, 0); child && collectRange(child, end)) return true;
    return false;
}

void CMouseArea::mousePressEvent(QMouseEvent* event) {
    ++m_clickCount;
    // Only the first press of a window is reported. With presses at 0 and 300 ms, pressed comes at
    // 0 and doubleClicked when the window ends at 1000 ms.
    if (m_clickCount == 1 && !m_clickTimer.isActive()) {
        m_clickTimer.start(kDoubleClickWindowMs);
        emit pressed(event->button() == Qt::LeftButton, event->modifiers() == Qt::ControlModifier,
                     event->modifiers() == Qt::ShiftModifier);
    }
    m_pressed = true;
}

void CMouseArea::mouseMoveEvent(QMouseEvent*) {
    SSharedMouseState& shared = Shared();
    // There is no distance threshold: the first move after a press begins the drag. The row enters
    // itself, as the cursor is already on it and no enter notice would follow.
    if (m_pressed && !shared.dragging) {
        shared.hovered.insert(this);
        shared.dragging = true;
        updateCursor();
    }
    m_pressed = false;
}

void CMouseArea::mouseReleaseEvent(QMouseEvent*) {
    SSharedMouseState& shared = Shared();
    if (shared.dragging) {
        // Emitted while the drag state is still set, so handlers see the drag as running.
        emit dragFinish();
        // A handler of dragFinish may have ended the drag already.
        if (shared.dragging) {
            shared.dragging = false;
            updateCursor();
        }
    }
    m_pressed = false;
}

void CMouseArea::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt's own double click is swallowed; doubleClicked is derived from the press count in
    // onTimeout.
    event->accept();
}

bool CMouseArea::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove) return QQuickItem::eventFilter(watched, event);
    const QPointF topLeft = mapToGlobal(position());
    const QRect rect(int(topLeft.x()), int(topLeft.y()), int(width()), int(height()));
    const bool inside = rect.contains(QCursor::pos());
    const bool wasInside = m_containsMouse;
    if (inside != wasInside) {
        m_containsMouse = inside;
        emit containsMouseChanged();
    }
    SSharedMouseState& shared = Shared();
    if (inside && !wasInside) {
        shared.hovered.insert(this);
        emit enter(shared.dragging);
    } else if (!inside && wasInside) {
        // Outside a drag no removal is needed, since updateCursor empties the set.
        if (shared.dragging) shared.hovered.remove(this);
        emit exit(shared.dragging);
    }
    updateCursor();
    return QQuickItem::eventFilter(watched, event);
}

void CMouseArea::onTimeout() {
    if (m_clickCount >= 2) emit doubleClicked();
    m_clickTimer.stop();
    m_clickCount = 0;
}

void CMouseArea::updateCursor() {
    SSharedMouseState& shared = Shared();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (shared.dragging)
        shape = shared.hovered.isEmpty() ? Qt::ForbiddenCursor : Qt::DragMoveCursor;
    else
        shared.hovered.clear();
    // The cursor is pushed once and then changed in place; pushing on every mouse move would grow
    // Qt's override stack without end.
    if (shared.cursorSet && QGuiApplication::overrideCursor()) {
        if (QGuiApplication::overrideCursor()->shape() != shape) QGuiApplication::changeOverrideCursor(shape);
        return;
    }
    QGuiApplication::setOverrideCursor(shape);
    shared.cursorSet = true;
}

// Has to run before any QML that imports the type is loaded.
void RegisterMouseAreaType() {
    qmlRegisterType<CMouseArea>("CMouseArea", 1, 0, "CMouseArea");
}

}  // namespace Terrix
