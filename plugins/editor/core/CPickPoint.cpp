/*
 * Turns raw events of the render widget into picks, escapes and moves, sent out as signals. The
 * object's lifetime is the pick mode: the constructor registers it with the command manager and
 * the destructor takes it out again. A press only stores its position, and the release decides
 * whether it was a click.
 */
#include "plugins/editor/core/CPickPoint.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/engine/scene/manager/IZKUNSnapMgr.h"
#include "framework/kernel/ICommandMgr.h"
#include "plugins/biz/SceneLookup.h"

namespace Terrix {

CPickPoint::CPickPoint(int trackMouse) : m_trackMouse(trackMouse) {
    QORA::ICommandMgr* commands = BIZHUB::FindCommandMgr();
    QWidget* widget = BIZHUB::FindRenderWidget();
    // Without a command manager or a widget the job exists but is not registered for events.
    if (!commands || !widget) return;
    commands->AddEventObserver(this, widget);
    commands->AddExclusiveObserver(this);
}

CPickPoint::~CPickPoint() {
    if (QORA::ICommandMgr* commands = BIZHUB::FindCommandMgr()) {
        commands->RemoveExclusiveObserver(this);
        commands->RemoveEventObserver(this);
    }
}

void CPickPoint::HandleEvent(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) emit escEvent();
            return;
        case QEvent::MouseButtonPress:
            m_pressPos = static_cast<QMouseEvent*>(event)->pos();
            return;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The distance is the sum of both axes: 1 right and 1 down is still a click, 2 right
            // and 1 down is a drag.
            if (mouse->button() != Qt::LeftButton || (mouse->pos() - m_pressPos).manhattanLength() > 2)
                return;
            ZKSmartUnigine::IZKUNSceneManager* scene = BIZHUB::FindEngineSceneMgr();
            ZKSmartUnigine::IZKUNSnapMgr* snap = scene ? scene->GetSnapMgr() : nullptr;
            ZKSmartUnigine::IZKUNEngineMgr* engine = BIZHUB::FindEngineMgr();
            ZKIM::GeometryPrimitiveResource::CZKIMPosition point;
            // A snapped point goes before the surface hit and may belong to no object, so its GUID
            // decides. m_onObject is set before the signal because a slot may ask
            // lastPickOnObject(). With neither point nothing is emitted.
            if (snap && snap->GetSnapPoint(point))
                m_onObject = !snap->GetSnapObjectGuid().GetText().empty();
            else if (engine && engine->PickPoint(mouse->pos().x(), mouse->pos().y(), point))
                m_onObject = true;
            else
                return;
            emit pickOutPoint(point.GetX(), point.GetY(), point.GetZ());
            return;
        }
        case QEvent::MouseMove:
            if (m_trackMouse) {
                const QPoint at = static_cast<QMouseEvent*>(event)->pos();
                emit mouseMoveEvent(at.x(), at.y());
            }
            return;
        default:
            return;
    }
}

}  // namespace Terrix
