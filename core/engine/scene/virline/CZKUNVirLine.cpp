/*
 * Builds a four-corner, two-triangle quad on demand and refills it on each Show, while Hide
 * touches only the sky.
 */
#include "core/engine/scene/virline/CZKUNVirLine.h"

#include "core/engine/earth/IZKUNEarth.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartUnigine {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

CZKUNVirLine::CZKUNVirLine(IZKUNSceneManager* sceneMgr, IZKUNEarth* earth) : m_sceneMgr(sceneMgr), m_earth(earth) {}

void CZKUNVirLine::Show() {
    BuildQuad();
}

void CZKUNVirLine::Hide() {
    if (m_earth) m_earth->SetSkyMode(0);
}

void CZKUNVirLine::BuildQuad() {
    if (!m_quad) {
        m_name.SetText(CZKTLStrTool::GetNewWGuid());
        if (m_sceneMgr) {
            // Must come before the mesh is made: the mesh constructor looks its material up by
            // this name and, finding none, inherits one from "vir_base" instead.
            CZKUNMat material = m_sceneMgr->GetOrCreateMaterial(m_name, L"vir_line");
            if (material.IsValid()) material.SetAlbedoColor(ZKSmartZkg::SZKLGZkgClr{255, 255, 255, 255});
        }
        m_quad = std::make_unique<CZKUNDynamicMesh>(4, m_name);
    }
    // Emptied first, so the corners become vertices 0 to 3 again and the fixed indices below still
    // fit.
    m_quad->Clear(4);
    m_quad->AddPositions({CZKIMPosition(0, 0, 0), CZKIMPosition(10, 0, 0), CZKIMPosition(10, 10, 0),
                          CZKIMPosition(0, 10, 0)});
    m_quad->AddIndices({0, 1, 2, 0, 2, 3});
    m_quad->UpdateBounds();
}

}  // namespace ZKSmartUnigine
