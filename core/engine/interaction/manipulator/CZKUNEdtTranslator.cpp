/*
 * Moves m_objectTransform along one axis or within the plane of two, and draws the arrows and
 * squares for it. While no handle is active, OnNoActiveHandle keeps the drag base equal to the
 * transform and turns the squares to the camera's side. Each drag step goes back to that base,
 * intersects the mouse ray with a plane through the start centre, and applies the snapped offset
 * to the base. RefreshGeometry must follow each change of the transform, because picking, dragging
 * and drawing read the points it stores.
 */
#include "core/engine/interaction/manipulator/CZKUNEdtTranslator.h"

#include <cmath>

#include "core/engine/interaction/manipulator/GizmoHelpers.h"

namespace ZKSmartUnigine {

using Unigine::Math::cross;
using Unigine::Math::dot;
using Unigine::Math::dvec3;
using Unigine::Math::dvec4;
using Unigine::Math::length;
using Unigine::Math::normalize;
using Unigine::Math::vec4;

namespace {

constexpr double SquareSpan = 0.3;
const vec4 LabelColour(1, 0, 0, 1);

}  // namespace

// Ties a square handle to its axes and to its three outer corners; the fourth corner is the
// gizmo's centre. Picking, dragging and drawing all go through it, so they agree on the layout.
struct CZKUNEdtTranslator::Square {
    // Axis indices (0 X, 1 Y, 2 Z): the normal, then the first and second in-plane axes.
    int normal, first, second;
    dvec3 firstPoint, corner, secondPoint;
};

CZKUNEdtTranslator::CZKUNEdtTranslator() : CZKUNEditorManipulator(Unigine::Gui::CURSOR_MOVE) {
    SetStep(0.1f);
    m_dragBase = m_objectTransform;
}

// The in-plane axes are in cyclic order, which is why XZ lists Z before X. The corners follow the
// same order, and the default case serves HandleYZ.
CZKUNEdtTranslator::Square CZKUNEdtTranslator::SquareOf(int handle) const {
    const dvec3* p = m_handlePoints;
    switch (handle) {
        case HandleXY:
            return {2, 0, 1, p[4], p[9], p[5]};
        case HandleXZ:
            return {1, 2, 0, p[6], p[8], p[4]};
        default:
            return {0, 1, 2, p[5], p[7], p[6]};
    }
}

void CZKUNEdtTranslator::RefreshGeometry() {
    const dvec3 c = m_objectTransform.getTranslate();
    m_centre = c;
    const dvec3 pixel = WorldToScreen(c);
    m_screenCentre = dvec3(pixel.x, pixel.y, 0.0);
    m_worldScale = GetWorldScale(c);
    const double s = m_worldScale;
    // The axes turned to the camera's side, which the squares lie on.
    dvec3 facing[3];
    // Arrow tips use the plain axis, while the square points use the signed one. With a sign of -1
    // a square therefore lies on the opposite side of the centre from its arrow.
    for (int k = 0; k < 3; ++k) {
        m_handlePoints[1 + k] = c + GetAxis(k) * s;
        facing[k] = GetAxis(k) * double(m_planeSigns[k]);
        m_handlePoints[4 + k] = c + facing[k] * (s * SquareSpan);
    }
    // Entries 7, 8 and 9 are the far corners of the YZ, XZ and XY squares, the numbering SquareOf
    // relies on.
    m_handlePoints[7] = c + (facing[1] + facing[2]) * (s * SquareSpan);
    m_handlePoints[8] = c + (facing[0] + facing[2]) * (s * SquareSpan);
    m_handlePoints[9] = c + (facing[0] + facing[1]) * (s * SquareSpan);
}

void CZKUNEdtTranslator::PickHandle(const dvec3& mouse) {
    m_activeHandle = NoHandle;
    double best = -1.0;
    for (int k = 0; k < 3; ++k) {
        if (!IsAxisEnabled(k)) continue;
        const double d = PointSegmentDistance(mouse, m_screenCentre, WorldToScreen(m_handlePoints[1 + k]));
        // The nearest arrow within reach wins, and a tie goes to the later axis. A negative best
        // means none has been found yet.
        if (d <= PickDistance && (best < 0.0 || d <= best)) {
            m_activeHandle = HandleX + k;
            best = d;
        }
    }
    const SZKUNMouseRay ray = GetMouseRay(mouse);
    for (int handle : {HandleXY, HandleXZ, HandleYZ}) {
        const Square square = SquareOf(handle);
        if (!IsAxisEnabled(square.first) || !IsAxisEnabled(square.second)) continue;
        const dvec3 n = GetAxis(square.normal);
        const dvec3 hit = IntersectPlane(dvec4(n, -dot(n, m_centre)), ray);
        // The sign measures the hit on the side where the square is drawn, and the division makes
        // it a fraction of the gizmo's size. With a sign of -1 and a scale of 2, a hit at -0.5
        // gives 0.25, inside the 0.3 span.
        const double a =
            dot(GetAxis(square.first), hit - m_centre) * m_planeSigns[square.first] / m_worldScale;
        const double b =
            dot(GetAxis(square.second), hit - m_centre) * m_planeSigns[square.second] / m_worldScale;
        // A square overrides an arrow, and a later square overrides an earlier one. A NaN from the
        // intersection fails these comparisons and picks nothing.
        if (a >= 0.0 && a <= SquareSpan && b >= 0.0 && b <= SquareSpan) m_activeHandle = handle;
    }
}

bool CZKUNEdtTranslator::DragStep(const dvec3& mouse) {
    if (m_dragState == DragIdle) m_moveOffset = dvec3();
    // Going back to the base puts the centre where the drag began, so the plane and the offset
    // refer to the same fixed point in each step.
    m_objectTransform = m_dragBase;
    RefreshGeometry();
    const dvec3 c = m_centre;
    const SZKUNMouseRay ray = GetMouseRay(mouse);
    bool moved = false;
    dvec3 hit;
    if (m_activeHandle >= HandleX && m_activeHandle <= HandleZ) {
        const dvec3 k = GetAxis(m_activeHandle - HandleX);
        const dvec3 toCamera = GetCameraPosition() - c;
        // The plane holds the axis and faces the camera as far as it can; with
        // the camera on the axis line there is no such plane.
        const dvec3 raw = cross(cross(toCamera, k), k);
        const dvec3 n = normalize(raw);
        // The length test is relative to the camera's distance, so it works the same for near and
        // distant objects.
        if (length(raw) > 1e-9 * length(toCamera) && IntersectPlaneGuarded(dvec4(n, -dot(n, c)), ray, hit)) {
            if (m_dragState == DragIdle) m_dragStartPoint = hit;
            m_moveOffset = ProjectOnAxis(k, hit - m_dragStartPoint);
            // The position is snapped, not the travel. Projecting again drops whatever the snap
            // added off the axis, so the object stays on its line.
            m_moveOffset = ProjectOnAxis(k, SnapInBasis(c + m_moveOffset) - c);
            moved = true;
        }
    } else {
        const Square square = SquareOf(m_activeHandle);
        const dvec3 n = GetAxis(square.normal), u = GetAxis(square.first), v = GetAxis(square.second);
        if (IntersectPlaneGuarded(dvec4(n, -dot(n, c)), ray, hit)) {
            if (m_dragState == DragIdle) m_dragStartPoint = hit;
            const dvec3 delta = hit - m_dragStartPoint;
            // The sum of the two projections leaves out movement along the normal; the same is
            // done after snapping, which could bring it back.
            m_moveOffset = ProjectOnAxis(u, delta) + ProjectOnAxis(v, delta);
            const dvec3 snapped = SnapInBasis(c + m_moveOffset) - c;
            m_moveOffset = ProjectOnAxis(u, snapped) + ProjectOnAxis(v, snapped);
            moved = true;
        }
    }
    // Without a usable hit, m_moveOffset still holds the last good value, or zero on the first
    // step. The transform was reset above, so this line also restores the object's place.
    m_objectTransform = Unigine::Math::translate(m_moveOffset) * m_dragBase;
    RefreshGeometry();
    return moved;
}

void CZKUNEdtTranslator::OnNoActiveHandle() {
    const dvec3 toCamera = GetCameraPosition() - m_centre;
    // The signs change here and not in RefreshGeometry, so the squares don't switch sides under
    // the mouse when the camera moves during a drag.
    for (int k = 0; k < 3; ++k) m_planeSigns[k] = dot(GetAxis(k), toCamera) < 0.0 ? -1.0f : 1.0f;
    m_dragBase = m_objectTransform;
}

void CZKUNEdtTranslator::OnDragReleased() {
    // The moved transform becomes the new base, so the offset must be cleared with it; it is
    // already contained in the base.
    m_dragBase = m_objectTransform;
    m_moveOffset = dvec3();
}

bool CZKUNEdtTranslator::ActiveInvolves(int axis) const {
    switch (m_activeHandle) {
        case HandleX:
            return axis == 0;
        case HandleY:
            return axis == 1;
        case HandleZ:
            return axis == 2;
        case HandleXY:
            return axis != 2;
        case HandleXZ:
            return axis != 1;
        case HandleYZ:
            return axis != 0;
        default:
            return false;
    }
}

void CZKUNEdtTranslator::Render() {
    if (!BeginRender()) return;
    const dvec3 c = m_centre;
    const dvec3* p = m_handlePoints;
    vec4 arrow[3];
    // A square handle highlights both arrows it moves along.
    for (int k = 0; k < 3; ++k) arrow[k] = Tint(ActiveInvolves(k) ? GizmoYellow : GizmoAxisColours[k]);
    const auto fill = [this](int handle) {
        return Tint(m_activeHandle == handle ? GizmoActiveFill : GizmoFill);
    };
    const auto edge = [&fill](int handle) { return Opaque(fill(handle)); };

    // Shows the way from the start of the drag to the current place; it has no length while the
    // object hasn't moved.
    DrawLine(m_dragBase.getTranslate(), c, Tint(GizmoYellow), 0);

    const int drawOrder[3] = {HandleXY, HandleYZ, HandleXZ};
    const auto drawn = [&](const Square& square) {
        return IsAxisEnabled(square.first) && IsAxisEnabled(square.second);
    };
    for (int handle : drawOrder) {
        const Square square = SquareOf(handle);
        if (drawn(square)) DrawQuad(c, square.firstPoint, square.corner, square.secondPoint, fill(handle), 0);
    }
    for (int handle : drawOrder) {
        const Square square = SquareOf(handle);
        if (!drawn(square)) continue;
        DrawLine(square.firstPoint, square.corner, edge(handle), 0);
        DrawLine(square.secondPoint, square.corner, edge(handle), 0);
    }
    const int active = m_activeHandle;
    // Two squares share each inner edge, so an edge is left out here if either is active. The
    // handle passed to edge is therefore inactive and gives the plain colour; the active square's
    // own inner edges are drawn further down.
    if (IsAxisEnabled(0) && active != HandleXY && active != HandleXZ) DrawLine(c, p[4], edge(HandleXZ), 0);
    if (IsAxisEnabled(1) && active != HandleXY && active != HandleYZ) DrawLine(c, p[5], edge(HandleXY), 0);
    if (IsAxisEnabled(2) && active != HandleYZ && active != HandleXZ) DrawLine(c, p[6], edge(HandleXZ), 0);
    for (int k = 0; k < 3; ++k)
        if (IsAxisEnabled(k)) DrawLine(c, p[1 + k], arrow[k], 1);
    if (active == HandleXY || active == HandleYZ || active == HandleXZ) {
        const Square square = SquareOf(active);
        DrawLine(c, square.firstPoint, edge(active), 0);
        DrawLine(c, square.secondPoint, edge(active), 0);
    }
    for (int k = 0; k < 3; ++k)
        if (IsAxisEnabled(k)) DrawArrowHead(k, arrow[k]);
    if (!IsMouseGrabbed() || active == NoHandle) return;
    for (int k = 0; k < 3; ++k)
        if (ActiveInvolves(k)) DrawLabel(k);
}

void CZKUNEdtTranslator::DrawArrowHead(int axis, const vec4& colour) {
    // The two other axes in the order the cone's circle takes them (sin, cos).
    const int sinAxis = axis == 0 ? 1 : 0, cosAxis = axis == 2 ? 1 : 2;
    const double s = m_worldScale;
    // The cone's base sits at 0.75 of the arrow with a radius of 0.05. At a scale of 2 that is 1.5
    // from the centre and 0.1 wide, with the tip at 2. Point 16 meets point 0 and closes the
    // circle.
    const auto basePoint = [&](int k) {
        const double phi = 2.0 * Unigine::Math::PI * k / 16.0;
        return m_centre + (GetAxis(axis) * 0.75 + GetAxis(sinAxis) * (0.05 * std::sin(phi)) +
                           GetAxis(cosAxis) * (0.05 * std::cos(phi))) *
                              s;
    };
    for (int k = 0; k < 16; ++k)
        DrawTriangle(basePoint(k), m_handlePoints[1 + axis], basePoint(k + 1), colour, 0);
}

void CZKUNEdtTranslator::DrawLabel(int axis) {
    double value = dot(GetAxis(axis), m_centre - m_dragBase.getTranslate());
    // Without this, a remnant such as -0.0004 would be formatted with a minus sign before zeros. A
    // movement of 0.25 reads +0.250, and zero has no sign.
    if (std::fabs(value) < 0.001) value = 0.0;
    const std::string text = (value >= 0.001 ? "+" : "") + FormatGizmoValue("%.3f", value);
    const dvec3& tip = m_handlePoints[1 + axis];
    PlaceTextBeyond(DrawText(tip, text, LabelColour), tip, m_screenCentre);
}

}  // namespace ZKSmartUnigine
