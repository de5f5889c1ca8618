/*
 * Runs the tool for picking a region on the render widget. StartRegion creates the action for the
 * requested kind and switches normal selection off, HandleEvent feeds it mouse and key events, and
 * StopRegion discards it and restores selection. Actions report their outlines through
 * NotifyPicked, which passes them on to the region observers.
 */
#include "plugins/biz/CRegionActor.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "framework/kernel/ICommandMgr.h"
#include "plugins/biz/CPolygonAction.h"
#include "plugins/biz/CRectAction.h"
#include "plugins/biz/CRectSelectJob.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

CRegionActor::CRegionActor() {
    FindCommandMgr()->AddEventObserver(this, FindRenderWidget());
}

CRegionActor::~CRegionActor() {
    FindCommandMgr()->RemoveEventObserver(this);
    StopRegion(false);
}

void CRegionActor::AddObserver(IRegionObserver* observer) {
    NWUTILITY::ISubject<IRegionObserver>::AddObserver(observer, 5);
}

void CRegionActor::RemoveObserver(IRegionObserver* observer) {
    NWUTILITY::ISubject<IRegionObserver>::RemoveObserver(observer);
}

void CRegionActor::NotifyPicked(const QList<ZKIM::GeometryPrimitiveResource::CZKIMPosition>& points) {
    NotifyObservers([&](IRegionObserver* observer) { observer->OnRegionPicked(points); });
}

void CRegionActor::StartRegion(int kind) {
    // Must come before the mode is saved. If a running region left the selector at NoSelection,
    // that value would be saved and later restored, and selection would stay off. A kind other
    // than Rectangle or Polygon therefore just stops the current region.
    StopRegion(false);
    if (kind != Rectangle && kind != Polygon) return;
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) {
        m_savedSelectMode = selector->GetSelectMode();
        selector->SetSelectMode(CRectSelectJob::NoSelection);
    }
    if (kind == Rectangle) m_action = std::make_unique<CRectAction>(this);
    else m_action = std::make_unique<CPolygonAction>(this);
    m_kind = kind;
}

void CRegionActor::StopRegion(bool notify) {
    if (!m_action) return;
    // Finish runs while the action still exists, so any empty outline it reports reaches observers
    // before OnRegionEnd. By then the action is gone and the kind is NoRegion.
    m_action->Finish();
    m_action.reset();
    m_kind = NoRegion;
    if (const std::shared_ptr<ISceneSelector> selector = FindSceneSelector()) selector->SetSelectMode(m_savedSelectMode);
    if (notify) NotifyObservers([](IRegionObserver* observer) { observer->OnRegionEnd(); });
}

void CRegionActor::ResetRegion() {
    // Drops the points but keeps the action, so the user can draw again with the same tool.
    if (m_action) m_action->Finish();
}

bool CRegionActor::HasRegionPoints() {
    return m_action && m_action->HasPoints();
}

int CRegionActor::GetRegionKind() {
    return m_kind;
}

void CRegionActor::HandleEvent(QObject* /*watched*/, QEvent* event) {
    if (!m_action) return;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) return StopRegion(true);
        // Enter acts on release only, whereas Escape ends the region on whichever key event
        // arrives first.
        if (event->type() == QEvent::KeyRelease && (key == Qt::Key_Return || key == Qt::Key_Enter))
            m_action->OnEnter();
        return;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) m_action->OnLeftPress(mouse->pos());
        else if (mouse->buttons() & Qt::RightButton) m_action->OnRightPress(mouse->pos());
        return;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Uses button() because buttons() no longer contains the button that was just released.
        if (mouse->button() == Qt::LeftButton) m_action->OnLeftRelease(mouse->pos());
        else if (mouse->button() == Qt::RightButton) m_action->OnRightRelease(mouse->pos());
        return;
    }
    case QEvent::MouseMove:
        m_action->OnMouseMove(static_cast<QMouseEvent*>(event)->pos());
        return;
    default:
        return;
    }
}

}  // namespace BIZHUB
