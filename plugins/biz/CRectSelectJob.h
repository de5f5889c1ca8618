#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

#include "framework/kernel/IJobHandler.h"

class QWidget;

namespace ZKSmartDB {
class CZKDBModVirObj;
}

namespace BIZHUB {

// Turns the render widget's mouse and Escape into selection requests for the
// scene selector: a click (on the press in click mode, on the release in
// rectangle mode), a dragged rectangle drawn as a red rubber band, or a
// Ctrl-click. Never consumes an event.
class CRectSelectJob : public QObject, public QORA::IJobHandler {
    Q_OBJECT
public:
    enum Mode { ClickMode = 0, RectMode = 1, NoSelection = 2 };

    explicit CRectSelectJob(int mode);
    ~CRectSelectJob() override;

    // The rubber band exists in rectangle mode only.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // Listens to every object's events while active; nothing without "BIZSCENEMGR".
    void SetActive(bool on);
    void HandleEvent(QObject* watched, QEvent* event) override;

signals:
    void signEscClick();
    void signSelected(bool bClickSelect, QPoint ptBegin, QPoint ptEnd);
    void signCtrlSelected(bool bClickSelect, QPoint ptBegin, QPoint ptEnd);

private:
    enum State { Pressed = 0, Dragging = 1, Idle = 2 };

    bool CursorInside() const;
    void ClearRubberBand();
    void ShowRubberBand();

    int m_mode;
    bool m_active = false;
    int m_state = Idle;
    QPoint m_start;
    QPoint m_current;
    QWidget* m_widget = nullptr;
    std::unique_ptr<ZKSmartDB::CZKDBModVirObj> m_rubberBand;
};

// Whether a gizmo handle is under the pointer or being dragged.
bool IsManipulatorActive();

}  // namespace BIZHUB
