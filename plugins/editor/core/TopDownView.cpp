#include "plugins/editor/core/TopDownView.h"

#include <QWidget>

#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/biz/SceneLookup.h"

namespace Terrix {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;

bool SetTopDownView(QWidget* view) {
    ZKSmartUnigine::IZKUNEngineMgr* engine = BIZHUB::FindEngineMgr();
    QWidget* render = BIZHUB::FindRenderWidget();
    if (!engine || !render || !view) return false;
    const QPoint centre = render->mapFromGlobal(view->mapToGlobal(view->rect().center()));
    CZKIMPosition point;
    if (!engine->PickPoint(centre.x(), centre.y(), point)) return false;
    const double distance = engine->GetCameraPosition().DistToPt(point);
    engine->SetCameraPosition(CZKIMPosition(point.GetX(), point.GetY(), point.GetZ() + distance));
    engine->SetCameraDirection(CZKIMVector(0, 0, -1), CZKIMVector(0, 1, 0));
    engine->SetCameraTarget(point);
    return true;
}

}  // namespace Terrix
