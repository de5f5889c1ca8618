/*
 * Follows the left button on the render widget through the states Idle, Pressed and Dragging and
 * emits selection signals. A press stores the start point, moves update the rubber band, and a
 * release decides between click, Ctrl-click and rectangle. SetActive attaches the job to the
 * command manager's events, and SetMode chooses which of these steps emit anything. In NoSelection
 * mode the state is tracked but no selection signal goes out.
 */
#include "plugins/biz/CRectSelectJob.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "core/db/model/CZKDBModVirObj.h"
#include "core/engine/interaction/virtual/IZKUNVirVisulizer.h"
#include "framework/kernel/ICommandMgr.h"
#include "plugins/biz/IBizSceneMgr.h"
#include "plugins/biz/ISceneManipulatorMgr.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

namespace {

// Below this Manhattan distance a release counts as a click.
constexpr int kClickDistance = 3;

}  // namespace

bool IsManipulatorActive() {
    IBizSceneMgr* sceneMgr = FindBizSceneMgr();
    const std::shared_ptr<ISceneManipulatorMgr> manipulators = sceneMgr ? sceneMgr->GetManipulatorMgr(false) : nullptr;
    return manipulators && manipulators->IsManipulating();
}

CRectSelectJob::CRectSelectJob(int mode) : m_mode(mode) {
    m_widget = FindRenderWidget();
}

CRectSelectJob::~CRectSelectJob() {
    // Registered only while active, so m_active tells whether there is anything to withdraw.
    if (m_active) FindCommandMgr()->RemoveEventObserver(this);
}

// Entering rectangle mode creates the rubber band if an engine context exists, and leaving it
// destroys the band. Without a band no drag is drawn, but the release still selects.
void CRectSelectJob::SetMode(int mode) {
    if (mode == RectMode) {
        if (!m_rubberBand)
            if (ZKSmartUnigine::IZKUNContext* context = FindEngineContext())
                m_rubberBand = std::make_unique<ZKSmartDB::CZKDBModVirObj>(context, ZKSmartUnigine::IZKUNVirObj::Visualizer);
    } else {
        m_rubberBand.reset();
    }
    m_mode = mode;
}

void CRectSelectJob::SetActive(bool on) {
    if (!FindBizSceneMgr()) return;
    m_state = Idle;
    // Comparing with m_active keeps registrations paired: switching on twice adds the observer
    // once.
    if (on && !m_active) FindCommandMgr()->AddEventObserver(this, nullptr);
    if (!on && m_active) FindCommandMgr()->RemoveEventObserver(this);
    m_widget = FindRenderWidget();
    m_active = on;
}

bool CRectSelectJob::CursorInside() const {
    QWidget* parent = m_widget->parentWidget();
    const QPoint cursor = parent ? parent->mapFromGlobal(QCursor::pos()) : m_widget->mapFromGlobal(QCursor::pos());
    // geometry() is in the parent's coordinates and rect() in the widget's own, so each must go
    // with the matching mapFromGlobal.
    const QRect area = parent ? m_widget->geometry() : m_widget->rect();
    return area.contains(cursor);
}

void CRectSelectJob::ClearRubberBand() {
    if (ZKSmartUnigine::IZKUNVirVisulizer* band = m_rubberBand ? m_rubberBand->GetVirVisulizer() : nullptr) band->Clear();
}

void CRectSelectJob::ShowRubberBand() {
    ZKSmartUnigine::IZKUNVirVisulizer* band = m_rubberBand ? m_rubberBand->GetVirVisulizer() : nullptr;
    if (!band) return;
    const float width = float(m_widget->width()), height = float(m_widget->height());
    // Sorted so that a drag in any direction works, then scaled to fractions of the widget. On 800
    // by 600, dragging from (600,450) to (200,150) gives 0.25, 0.25, 0.75, 0.75.
    const float left = std::min(m_start.x(), m_current.x()), right = std::max(m_start.x(), m_current.x());
    const float top = std::min(m_start.y(), m_current.y()), bottom = std::max(m_start.y(), m_current.y());
    band->Clear();
    band->AddScreenRect(left / width, top / height, right / width, bottom / height,
                        ZKSmartZkg::SZKLGZkgClr(0xFF, 0x00, 0x00, 0xFF));
}

void CRectSelectJob::HandleEvent(QObject* watched, QEvent* event) {
    // Handled before the widget check, so Escape cancels whichever object receives the key.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_state = Idle;
        ClearRubberBand();
        emit signEscClick();
    }
    if (!m_widget || watched != m_widget) return;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !CursorInside()) return;
        if (IsManipulatorActive()) {
            // Idle makes the following moves and release do nothing, so dragging a gizmo does not
            // select.
            m_state = Idle;
            return;
        }
        m_start = mouse->pos();
        ClearRubberBand();
        if (m_mode == ClickMode && m_state != Dragging) emit signSelected(true, m_start, m_start);
        m_state = Pressed;
        return;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !CursorInside()) return;
        if (!IsManipulatorActive() && m_mode == RectMode && m_state != Idle) {
            ClearRubberBand();
            // Needs Ctrl alone; with Ctrl and Shift the release is treated as an ordinary one.
            if (mouse->modifiers() == Qt::ControlModifier) {
                emit signCtrlSelected(true, m_start, m_start);
            } else {
                // A shift of (1,1) has length 2 and is a click, reported with the start point
                // twice; (2,1) has length 3 and is a rectangle.
                const bool click = (mouse->pos() - m_start).manhattanLength() < kClickDistance;
                emit signSelected(click, m_start, click ? m_start : mouse->pos());
            }
        }
        m_state = Idle;
        return;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_mode != RectMode || !m_rubberBand || m_state == Idle || !(mouse->buttons() & Qt::LeftButton) ||
            !CursorInside())
            return;
        m_current = mouse->pos();
        if (watched->isWidgetType() && m_current.x() != m_start.x() && m_current.y() != m_start.y()) ShowRubberBand();
        m_state = Dragging;
        return;
    }
    default:
        return;
    }
}

}  // namespace BIZHUB
