/*
 * Keeps a primitive's points and visibility and passes them to the engine object behind it. The
 * engine side is made once, in the constructor, and is checked for null on use.
 */
#include "plugins/biz/CBizVirPrimitive.h"

#include <vector>

#include "core/db/model/CZKDBModVirObj.h"
#include "core/engine/interaction/virtual/IZKUNVirPrimitive.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

CBizVirPrimitive::CBizVirPrimitive() {
    // Without an engine context m_mod stays null and the id is empty, so CBizVirObjMgr does not
    // keep the object.
    if (ZKSmartUnigine::IZKUNContext* context = FindEngineContext())
        m_mod = std::make_unique<ZKSmartDB::CZKDBModVirObj>(context, ZKSmartUnigine::IZKUNVirObj::DynamicPrimitive);
}

CBizVirPrimitive::~CBizVirPrimitive() = default;

QString CBizVirPrimitive::GetId() {
    return m_mod ? QString::fromStdWString(SelectionId(m_mod->GetGuid())) : QString();
}

ZKSmartUnigine::IZKUNVirPrimitive* CBizVirPrimitive::GetEngineVirPrimitive() {
    return m_mod ? m_mod->GetVirPrimitive() : nullptr;
}

void CBizVirPrimitive::SetVisible(bool visible) {
    m_visible = visible;
    if (ZKSmartUnigine::IZKUNVirPrimitive* primitive = GetEngineVirPrimitive()) primitive->SetVisible(visible);
}

void CBizVirPrimitive::SetPoints(const QList<CZKIMPosition>& points) {
    // Stored before the engine check, so GetPoints returns the latest list even when there is no
    // engine primitive.
    m_points = points;
    ZKSmartUnigine::IZKUNVirPrimitive* primitive = GetEngineVirPrimitive();
    if (!primitive) return;
    primitive->SetVertices(std::vector<CZKIMPosition>(points.begin(), points.end()), {});
    primitive->Flush();
}

}  // namespace BIZHUB
