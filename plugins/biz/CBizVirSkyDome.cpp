/*
 * Feeds a centre and a radius into a dome model and moves a marker sphere along with it. Each
 * setter stores its value and rebuilds the dome from both, so SetCenter and SetRadius may come in
 * either order. Models are used only after a null check, because the constructor can stop half way
 * and leave the dome without its sphere.
 */
#include "plugins/biz/CBizVirSkyDome.h"

#include "core/db/base/IZKDBComp.h"
#include "core/db/model/CZKDBModDomeScreen.h"
#include "core/db/model/CZKDBModPrimitives.h"
#include "plugins/biz/ProjectSceneObject.h"
#include "plugins/biz/SceneLookup.h"
#include "platform/geomodel/CZKIMTransf.h"

namespace BIZHUB {

namespace {

// Fixed size of the centre sphere; SetRadius changes the dome only.
constexpr float kSphereRadius = 10.0f;

}  // namespace

CBizVirSkyDome::CBizVirSkyDome() {
    ZKSmartDB::IZKDBProj* project = FindCurrentDbProject();
    if (!project) return;
    auto* dome = new ZKSmartDB::CZKDBModDomeScreen;
    m_domeComp = AddToProject(project, dome);
    // m_dome is set only once its component exists, so a non-null m_dome implies a non-null
    // m_domeComp. The sphere below follows the same rule.
    if (!m_domeComp) return;
    m_dome = dome;
    m_domeComp->SetVisible(false);
    auto* sphere = new ZKSmartDB::CZKDBModPrimitives;
    sphere->SetSphereModel(kSphereRadius, 16, 32);
    sphere->SetColor(ZKSmartZkg::SZKLGZkgClr(0, 200, 100, 100));
    m_sphereComp = AddToProject(project, sphere);
    if (!m_sphereComp) return;
    m_sphere = sphere;
    m_sphereComp->SetVisible(false);
}

CBizVirSkyDome::~CBizVirSkyDome() {
    RemoveFromProject(m_dome, m_domeComp);
    RemoveFromProject(m_sphere, m_sphereComp);
}

QString CBizVirSkyDome::GetId() {
    return m_domeComp ? QString::fromStdWString(SelectionId(m_domeComp->GetGuid())) : QString();
}

void CBizVirSkyDome::SetVisible(bool visible) {
    if (m_domeComp) m_domeComp->SetVisible(visible);
    if (m_sphereComp) m_sphereComp->SetVisible(visible);
}

bool CBizVirSkyDome::IsVisible() {
    return m_domeComp && m_domeComp->IsVisible();
}

void CBizVirSkyDome::RebuildDome() {
    if (!m_dome) return;
    m_dome->IniteDome(m_centre, m_radius);
    m_dome->RebuildDraw();
}

void CBizVirSkyDome::SetCenter(const CZKIMPosition& centre) {
    m_centre = centre;
    if (m_sphere) {
        // An absolute translation to the centre, not a step from the previous one, so repeated
        // calls do not add up.
        m_sphere->SetTransf(ZKIM::GeometryPrimitiveResource::translate_transf(centre.AsVector()));
        m_sphere->RebuildDraw();
    }
    RebuildDome();
}

void CBizVirSkyDome::SetColor(const QColor& color) {
    if (m_sphere) m_sphere->SetColor(ZkgColor(color));
}

void CBizVirSkyDome::SetRadius(float radius) {
    m_radius = radius;
    RebuildDome();
}

double CBizVirSkyDome::GetDaylightingRate() {
    return m_dome ? m_dome->GetDaylightingRate() : 0.0;
}

}  // namespace BIZHUB
