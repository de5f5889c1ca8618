/*
 * Builds a ground rectangle from two picked corners and reports its outline through the owning
 * CRegionActor. The first press sets a corner, moves preview the opposite one, and the release
 * fixes it and notifies. Finish clears everything and reports an empty outline.
 */
#include "plugins/biz/CRectAction.h"

#include "core/engine/api/IZKUNEngineMgr.h"
#include "plugins/biz/CRegionActor.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

using ZKIM::GeometryPrimitiveResource::CZKIMVector;

void CRectAction::OnLeftPress(const QPoint& point) {
    if (m_corners.size() >= 2) Finish();
    if (m_corners.size() == 1 && point == m_firstPixel) return;
    CZKIMPosition hit;
    if (!PickWorld(point, hit)) return;
    if (m_corners.isEmpty()) m_firstPixel = point;
    m_corners.append(hit);
    m_current = hit;
    Redraw(false);
}

void CRectAction::OnLeftRelease(const QPoint& point) {
    if (m_corners.size() != 1) return Redraw(true);
    CZKIMPosition hit;
    if (PickWorld(point, hit)) {
        m_corners.append(hit);
        m_current = hit;
    }
    Redraw(true);
}

void CRectAction::OnMouseMove(const QPoint& point) {
    CZKIMPosition hit;
    if (m_corners.size() != 1 || !PickWorld(point, hit)) return;
    m_current = hit;
    Redraw(false);
}

void CRectAction::Finish() {
    m_drawing.Show({});
    if (m_corners.isEmpty()) return;
    // Cleared before notifying, so an observer that calls back into Finish returns early.
    m_corners.clear();
    m_owner->NotifyPicked({});
}

void CRectAction::Redraw(bool final) {
    if (m_corners.isEmpty()) return Finish();
    const CZKIMPosition p1 = m_corners.first();
    const CZKIMPosition p2 = m_corners.size() >= 2 ? m_corners.last() : m_current;
    CZKIMVector direction(0, 1, 0), up(0, 0, 1);
    if (ZKSmartUnigine::IZKUNEngineMgr* engineMgr = FindEngineMgr()) engineMgr->GetCameraDirection(direction, up);
    CZKIMVector across = direction * up;
    across.SetZ(0);
    across.Normalise();
    // The part of the diagonal that runs along across. With across (1,0,0), p1 (0,0,0) and p2
    // (4,3,0), offset is (4,0,0) and the other corners are (0,3,0) and (4,0,0).
    const CZKIMVector offset = across * (across % (p2 - p1));
    const QList<CZKIMPosition> outline{p1, p2 - offset, p2, p1 + offset, p1};
    m_drawing.Show(outline);
    if (final) m_owner->NotifyPicked(outline);
}

}  // namespace BIZHUB
