/*
 * Puts a region into the current project for as long as this object lives and forwards changes to
 * it. Identity and visibility go through the component, shape and look through the region. Changes
 * to polygon, colour or image, and Clear, are followed by RebuildDraw.
 */
#include "plugins/biz/CBizVirRegion.h"

#include "core/db/base/IZKDBComp.h"
#include "core/db/model/CZKDBModRegion.h"
#include "plugins/biz/ProjectSceneObject.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

CBizVirRegion::CBizVirRegion() {
    ZKSmartDB::IZKDBProj* project = FindCurrentDbProject();
    if (!project) return;
    auto* region = new ZKSmartDB::CZKDBModRegion;
    m_comp = AddToProject(project, region);
    // The region is kept only together with its component, so the two members are either both set
    // or both null.
    if (m_comp) m_region = region;
}

CBizVirRegion::~CBizVirRegion() {
    // This also runs with both pointers null, when no project was open or the adding failed.
    RemoveFromProject(m_region, m_comp);
}

QString CBizVirRegion::GetId() {
    return m_comp ? QString::fromStdWString(SelectionId(m_comp->GetGuid())) : QString();
}

void CBizVirRegion::SetVisible(bool visible) {
    if (m_comp) m_comp->SetVisible(visible);
}

bool CBizVirRegion::IsVisible() {
    return m_comp && m_comp->IsVisible();
}

void CBizVirRegion::SetWorldPolygon(const CZKIMPolyline& polygon) {
    if (!m_region) return;
    m_region->SetWorldPolygon(polygon);
    m_region->RebuildDraw();
}

CZKIMPolyline CBizVirRegion::GetRegionBorder() {
    return m_region ? m_region->GetRegionBorder() : CZKIMPolyline();
}

void CBizVirRegion::SetColor(const QColor& color) {
    if (!m_region) return;
    m_region->SetColor(ZkgColor(color));
    m_region->RebuildDraw();
}

void CBizVirRegion::SetImage(const QString& imagePath) {
    if (!m_region) return;
    m_region->SetImage(imagePath.toStdWString());
    m_region->RebuildDraw();
}

void CBizVirRegion::SetZOrder(int order) {
    // Unlike the other changes to the region, this one is not followed by RebuildDraw.
    if (m_region) m_region->SetZOrder(order);
}

void CBizVirRegion::Clear() {
    if (!m_region) return;
    m_region->Clear();
    m_region->RebuildDraw();
}

}  // namespace BIZHUB
