/*
 * Swings the camera over a picked scene point: the view's centre passes through global coordinates
 * into the render widget's, the engine picks there, and the camera rises along Z by its present
 * distance.
 */
#include "plugins/editor/core/TopDownView.h"

#include <QWidget>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/biz/SceneLookup.h"

namespace Terrix {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

bool SetTopDownView(QWidget* view) {
    QWidget* render = BIZHUB::FindRenderWidget();
    if (!render || !view) return false;
    return SetTopDownViewAt(render->mapFromGlobal(view->mapToGlobal(view->rect().center())));
}

bool SetTopDownViewAt(const QPoint& renderPoint) {
    ZKSmartUnigine::IZKUNEngineMgr* engine = BIZHUB::FindEngineMgr();
    if (!engine) return false;
    CZKIMPosition point;
    if (!engine->PickPoint(renderPoint.x(), renderPoint.y(), point)) return false;
    // Read before the camera moves: a camera 50 away from the point (10, 20, 5) ends at (10, 20,
    // 55).
    const double distance = engine->GetCameraPosition().DistToPt(point);
    engine->SetCameraPosition(CZKIMPosition(point.GetX(), point.GetY(), point.GetZ() + distance));
    engine->SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    engine->SetCameraTarget(point);
    return true;
}

}  // namespace Terrix
