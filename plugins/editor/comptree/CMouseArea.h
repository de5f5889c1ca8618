#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QQuickItem>
#include <QTimer>

class QItemSelectionModel;
class QStandardItem;

namespace Terrix {

// The mouse area of a tree row: reports presses with their button and
// modifier state, a double click after a one-second window of two or more
// presses, and in-tree drags with enter and exit notices of the rows under
// the cursor and cursor feedback; also range selection in view order.
// The drag state, the rows entered during a drag and the anchor of range
// selection are shared by all rows of the process (GUI thread only).
class CMouseArea : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(bool containsMouse READ containsMouse NOTIFY containsMouseChanged)

public:
    explicit CMouseArea(QQuickItem* parent = nullptr);
    ~CMouseArea() override;

    bool containsMouse() const { return m_containsMouse; }

    // Makes the row at the index the anchor and selects it alone.
    Q_INVOKABLE void selectItem(const QModelIndex& beginIndex, QItemSelectionModel* pcSelect);
    // The QML tree view whose function "hasExpand" tells which rows are open.
    Q_INVOKABLE void setTreeItem(QQuickItem* pcItem);
    // Selects the visible rows from the anchor to the index, either way round.
    Q_INVOKABLE void selectAllItems(const QModelIndex& endIndex, QItemSelectionModel* pcSelect);

signals:
    void enter(bool bDrag);
    void exit(bool bDrag);
    void pressed(bool bLeftBtn, bool bCtrl, bool bShift);
    void doubleClicked();
    void containsMouseChanged();
    void dragFinish();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void onTimeout();
    void updateCursor();
    // True once the range is complete.
    bool collectRange(QStandardItem* item, QStandardItem* end);

    bool m_containsMouse = false;
    bool m_pressed = false;
    int m_clickCount = 0;
    // A child, so that the window can be watched from outside.
    QTimer m_clickTimer;
    QQuickItem* m_treeItem = nullptr;
    bool m_inRange = false;
    QItemSelection m_range;
};

// Registers the type as "CMouseArea" 1.0 under the URI "CMouseArea".
void RegisterMouseAreaType();

}  // namespace Terrix
