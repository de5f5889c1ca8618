/*
 * Builds a polygon from clicked points and previews it while the mouse moves. A press adds a
 * point, a move only shifts the loose end m_current, and Enter closes the outline and hands the
 * points to the owner. The next press after closing starts a new polygon.
 */
#include "plugins/biz/CPolygonAction.h"

#include "plugins/biz/CRegionActor.h"

namespace BIZHUB {

namespace {

constexpr int kPolygonPoints = 3;

}  // namespace

void CPolygonAction::OnLeftPress(const QPoint& point) {
    if (m_closed) Finish();
    CZKIMPosition hit;
    if (!PickWorld(point, hit)) return;
    m_points.append(hit);
    m_current = hit;
    Redraw(false);
}

void CPolygonAction::OnMouseMove(const QPoint& point) {
    CZKIMPosition hit;
    if (m_closed || m_points.isEmpty() || !PickWorld(point, hit)) return;
    m_current = hit;
    Redraw(false);
}

void CPolygonAction::OnEnter() {
    Redraw(true);
    if (m_points.size() >= kPolygonPoints) m_owner->NotifyPicked(m_points);
}

void CPolygonAction::Finish() {
    m_drawing.Show({});
    m_closed = false;
    if (m_points.isEmpty()) return;
    m_points.clear();
    // The empty list tells the owner that the earlier points no longer hold.
    m_owner->NotifyPicked({});
}

void CPolygonAction::Redraw(bool closing) {
    QList<CZKIMPosition> shown = m_points;
    if (closing && shown.size() >= kPolygonPoints) {
        // Only the drawn copy repeats the first point: A, B, C is shown as A, B, C, A, while the
        // owner gets three points.
        shown.append(shown.first());
        m_closed = true;
    } else if (!closing) {
        shown.append(m_current);
    }
    m_drawing.Show(shown);
}

}  // namespace BIZHUB
