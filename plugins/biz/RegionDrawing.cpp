/*
 * Draws a region's outline through one virtual primitive and turns pixels into scene points. The
 * manager is looked up by name both when the primitive is made and when it is removed, so no
 * pointer to it is kept in between. Without a manager or an engine the calls do nothing.
 */
#include "plugins/biz/RegionDrawing.h"

#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/virtual/IZKUNVirPrimitive.h"
#include "plugins/biz/BizLookup.h"
#include "plugins/biz/BizNames.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

namespace {

constexpr int kConnectedLine = 1;

}  // namespace

RegionDrawing::RegionDrawing() {
    auto* virObjMgr = FindMgr<IBizVirObjMgr>(kBizVirObjMgrName);
    m_primitive = virObjMgr ? virObjMgr->CreatePrimitive() : nullptr;
    IBizVirPrimitive* primitive = m_primitive ? m_primitive->ToPrimitive() : nullptr;
    if (ZKSmartUnigine::IZKUNVirPrimitive* engine = primitive ? primitive->GetEngineVirPrimitive() : nullptr)
        engine->SetPrimitiveMode(kConnectedLine);
}

RegionDrawing::~RegionDrawing() {
    auto* virObjMgr = FindMgr<IBizVirObjMgr>(kBizVirObjMgrName);
    // The primitive is tracked by a QPointer, so one already deleted elsewhere is null here and is
    // not removed again.
    if (virObjMgr && m_primitive) virObjMgr->Remove({m_primitive->GetId()});
}

void RegionDrawing::Show(const QList<CZKIMPosition>& points) {
    if (IBizVirPrimitive* primitive = m_primitive ? m_primitive->ToPrimitive() : nullptr) primitive->SetPoints(points);
}

bool PickWorld(const QPoint& pixel, CZKIMPosition& out) {
    ZKSmartUnigine::IZKUNEngineMgr* engineMgr = FindEngineMgr();
    // Picks into a local, so out keeps its old value when the pick fails.
    CZKIMPosition hit;
    if (!engineMgr || !engineMgr->PickPoint(pixel.x(), pixel.y(), hit)) return false;
    out = hit;
    return true;
}

}  // namespace BIZHUB
