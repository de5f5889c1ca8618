/*
 * Turns mouse travel on screen into rotations of m_objectTransform, and draws the rings, the disc
 * and the swept sector that show them. RefreshGeometry derives the centre, radius and view plane
 * from the transform and the camera; picking, dragging and drawing all read those fields.
 * PickHandle stores the axis of the chosen ring, and RingDragStep then sets the radial, tangent
 * and angle that the sweep is drawn from. Each drag step starts again from m_dragBase, which stays
 * fixed until the release, so snapping and rounding don't pile up during a drag.
 */
#include "core/engine/interaction/manipulator/CZKUNEdtRotator.h"

#include <cmath>

#include "core/engine/interaction/manipulator/GizmoHelpers.h"

namespace ZKSmartUnigine {

using Unigine::Math::cross;
using Unigine::Math::dmat4;
using Unigine::Math::dot;
using Unigine::Math::dvec3;
using Unigine::Math::dvec4;
using Unigine::Math::length;
using Unigine::Math::normalize;
using Unigine::Math::vec3;
using Unigine::Math::vec4;

namespace {

constexpr double TwoPi = 2.0 * Unigine::Math::PI;
// Picking tests chords of a coarser circle than the one drawn. With 16 segments a chord's middle
// lies about 1.9% of the radius inside the true ring, against about 0.1% with the 64 used for
// drawing.
constexpr int PickSegments = 16;
constexpr int DrawSegments = 64;
constexpr int SweepTriangles = 32;

const vec4 RingSweepFills[3] = {vec4(1, 0, 0, 0.25f), vec4(0, 1, 0, 0.25f), vec4(0, 0, 1, 0.25f)};
const char* const LabelFormats[3] = {"%.1f 0.0 0.0", "0.0 %.1f 0.0", "0.0 0.0 %.1f"};

// The engine's rotation by angle degrees about axis.
dmat4 Rotation(const dvec3& axis, double angle) {
    return dmat4(Unigine::Math::rotate(vec3(axis), float(angle)));
}

}  // namespace

CZKUNEdtRotator::CZKUNEdtRotator() : CZKUNEditorManipulator(Unigine::Gui::CURSOR_ROTATE) {
    m_dragBase = m_objectTransform;
}

// Ring handles count from 1 and axis indices from 0. HandleFree would give index -1, so callers
// pass only HandleX to HandleZ.
dvec3 CZKUNEdtRotator::RingAxis(int handle) const {
    return GetAxis(handle - HandleX);
}

// For HandleX, phi 0 lies on the Z axis and a quarter turn lies on the Y axis. Picking and drawing
// share this function, so both walk the same circle.
dvec3 CZKUNEdtRotator::RingPoint(int handle, double phi) const {
    // The ring plane's axes: A with the cosine, B with the sine.
    const dvec3& a = handle == HandleZ ? m_axisY : m_axisZ;
    const dvec3& b = handle == HandleX ? m_axisY : m_axisX;
    return m_centre + (a * std::cos(phi) + b * std::sin(phi)) * double(m_radius);
}

// The plane's normal has unit length, so this is a signed distance: positive on the camera's side
// of the centre, negative behind it.
double CZKUNEdtRotator::ViewPlaneValue(const dvec3& point) const {
    return dot(m_viewPlane.xyz(), point) + m_viewPlane.w;
}

void CZKUNEdtRotator::RefreshGeometry() {
    const dvec3 c = m_objectTransform.getTranslate();
    m_centre = c;
    const dvec3 pixel = WorldToScreen(c);
    m_screenCentre = dvec3(pixel.x, pixel.y, 0.0);
    m_radius = GetWorldScale(c);
    m_pickRadius = m_radius;
    // The normal runs from the centre to the camera, and the fourth component makes the plane pass
    // through the centre. This plane splits each ring into a front and a back half.
    const dvec3 n = normalize(GetCameraPosition() - c);
    m_viewPlane = dvec4(n, -dot(n, c));
}

// The disc is tried first and the rings after it, so a ring within reach replaces the free handle
// even when the mouse is inside the disc.
void CZKUNEdtRotator::PickHandle(const dvec3& mouse) {
    m_activeHandle = NoHandle;
    const SZKUNMouseRay ray = GetMouseRay(mouse);
    if (m_axisMask == AllAxes && length(IntersectPlane(m_viewPlane, ray) - m_centre) < m_pickRadius)
        m_activeHandle = HandleFree;
    double best = -1.0;
    for (int handle = HandleX; handle <= HandleZ; ++handle) {
        if (!IsAxisEnabled(handle - HandleX)) continue;
        for (int k = 0; k < PickSegments; ++k) {
            const dvec3 p0 = RingPoint(handle, TwoPi * k / PickSegments);
            const dvec3 p1 = RingPoint(handle, TwoPi * (k + 1) / PickSegments);
            // A segment is passed over only when both ends are behind the view plane; one that
            // straddles the plane can still be picked.
            if (ViewPlaneValue(p0) < 0.0 && ViewPlaneValue(p1) < 0.0) continue;
            const double d = PointSegmentDistance(mouse, WorldToScreen(p0), WorldToScreen(p1));
            // A negative best means no ring has been found yet. On equal distances the later
            // segment or ring wins, because the comparison is <=.
            if (d <= PickDistance && (best < 0.0 || d <= best)) {
                const dvec3 k3 = RingAxis(handle);
                m_ringAxis = k3;
                m_ringPoint = IntersectPlane(dvec4(k3, -dot(k3, m_centre)), ray);
                m_activeHandle = handle;
                best = d;
            }
        }
    }
}

dmat4 CZKUNEdtRotator::TurnedDragBase(const dmat4& turn) const {
    dmat4 base = m_dragBase;
    // Without its translation the base turns about its own origin; otherwise the turn would swing
    // the object round the world origin. The turn stands left of the base, so it acts in world
    // axes.
    base.setTranslate(dvec3());
    return Unigine::Math::translate(m_objectTransform.getTranslate()) * turn * base;
}

bool CZKUNEdtRotator::DragStep(const dvec3& mouse) {
    const bool dragged = m_activeHandle == HandleFree ? FreeDragStep(mouse) : RingDragStep(mouse);
    // The geometry is rebuilt even after a refused step, so the view plane still follows the
    // camera.
    RefreshGeometry();
    return dragged;
}

// Half a degree per pixel, measured from the press point: 40 pixels to the right ask for 20
// degrees about the camera's up axis before snapping. The up turn is applied first, then the right
// turn.
bool CZKUNEdtRotator::FreeDragStep(const dvec3& mouse) {
    if (m_dragState == DragIdle) m_pressPoint = mouse;
    const double a = SnapValue((mouse.x - m_pressPoint.x) * 0.5);
    const double b = SnapValue((mouse.y - m_pressPoint.y) * 0.5);
    m_objectTransform = TurnedDragBase(Rotation(GetCameraRight(), b) * Rotation(GetCameraUp(), a));
    return true;
}

bool CZKUNEdtRotator::RingDragStep(const dvec3& mouse) {
    const dvec3& k = m_ringAxis;
    const dvec3 c = m_centre;
    const double r = m_radius;
    // A ring seen edge-on has no usable hit on its plane: the frame is skipped.
    const dvec3 ringPoint = IntersectPlane(dvec4(k, -dot(k, c)), GetMouseRay(mouse));
    if (!IsFinite(ringPoint)) return false;
    m_ringPoint = ringPoint;
    // The first step fixes the radial and tangent for the whole drag. The tangent is the ring axis
    // crossed with the radial, the direction in which a point on the ring moves for a positive
    // angle.
    if (m_dragState == DragIdle) {
        const dvec3 radial = normalize(m_ringPoint - c);
        if (length(radial) == 0.0) return false;
        m_radial = radial;
        m_tangent = normalize(cross(k, radial));
    }
    // Both ends of the tangent are projected so that mouse travel can be measured along it in
    // screen space.
    const dvec3 from = WorldToScreen(c + m_radial * r);
    const dvec3 to = WorldToScreen(c + (m_radial + m_tangent) * r);
    const double tx = to.x - from.x, ty = to.y - from.y;
    const double span = std::hypot(tx, ty);
    // The tangent along the view ray gives no direction on screen.
    if (!(span > 1e-9) || !std::isfinite(span)) return false;
    // The press point is taken only after the checks above have passed, so a refused first step
    // doesn't anchor the drag.
    if (m_dragState == DragIdle) m_pressPoint = mouse;
    // Dividing by span makes the tangent a unit vector. With a tangent of (30, 40) and a travel of
    // (10, 20), this is 0.5 * 1100 / 50 = 11 degrees before snapping.
    double angle =
        SnapValue(0.5 * (tx * (mouse.x - m_pressPoint.x) + ty * (mouse.y - m_pressPoint.y)) / span);
    // Wraps the angle into [-180, 180): 190 becomes -170, and 180 becomes -180. The orientation is
    // the same, but the label and the sweep take the shorter way round.
    angle -= std::floor(angle / 360.0 + 0.5) * 360.0;
    m_angle = angle;
    m_objectTransform = TurnedDragBase(Rotation(k, angle));
    return true;
}

void CZKUNEdtRotator::Render() {
    if (!BeginRender()) return;
    const dvec3 c = m_centre;
    const double r = m_radius;
    const dvec3 toCamera = GetCameraPosition() - c;
    const dvec3 viewColumn0(m_view.m00, m_view.m10, m_view.m20);
    // Two crosses give a pair of vectors at right angles to the line of sight and to each other,
    // so the circle built on them faces the camera.
    const dvec3 u1 = normalize(cross(toCamera, viewColumn0)) * r;
    const dvec3 u2 = normalize(cross(toCamera, u1)) * r;
    const auto circle = [&](int k) {
        const double phi = TwoPi * k / DrawSegments;
        return c + u1 * std::sin(phi) + u2 * std::cos(phi);
    };
    const vec4 disc = Tint(GizmoFill);
    if (m_activeHandle != NoHandle)
        for (int k = 0; k < DrawSegments; ++k) DrawTriangle(c, circle(k), circle(k + 1), disc, 0);
    for (int k = 0; k < DrawSegments; ++k) DrawLine(circle(k), circle(k + 1), Opaque(disc), 0);
    const bool grabbed = IsMouseGrabbed();
    // The sweep is limited to ring handles: it indexes its colours by axis and relies on the
    // radial, tangent and angle of a ring drag.
    if (grabbed && m_activeHandle >= HandleX) DrawSweep();
    for (int handle = HandleX; handle <= HandleZ; ++handle)
        if (IsAxisEnabled(handle - HandleX))
            DrawLine(c, c + RingAxis(handle) * r, Tint(GizmoAxisColours[handle - HandleX]), 0);
    DrawRings();
    if (grabbed && m_activeHandle != NoHandle) DrawLabel();
}

void CZKUNEdtRotator::DrawSweep() {
    const dvec3 c = m_centre;
    const double r = m_radius;
    const dvec3& k = m_ringAxis;
    DrawLine(c + (m_radial - m_tangent * 0.5) * r, c + (m_radial + m_tangent * 0.5) * r, GizmoYellow, 0);
    const vec4 fill = Tint(RingSweepFills[m_activeHandle - HandleX]);
    const dvec3 e = normalize(m_radial);
    // Each step turns the start radial by another 1/32 of the angle, so a 90 degree sweep has
    // slices of about 2.8 degrees. A negative angle fans out the other way.
    const auto swept = [&](int i) { return c + (Rotation(k, m_angle * i / SweepTriangles) * e) * r; };
    for (int i = 0; i < SweepTriangles; ++i) DrawTriangle(c, swept(i), swept(i + 1), fill, 1);
    DrawLine(c, c + e * r, Opaque(fill), 0);
    DrawLine(c, c + normalize(Rotation(k, m_angle) * m_radial) * r, Opaque(fill), 0);
}

void CZKUNEdtRotator::DrawRings() {
    for (int handle = HandleX; handle <= HandleZ; ++handle) {
        if (!IsAxisEnabled(handle - HandleX)) continue;
        const vec4 colour = Tint(m_activeHandle == handle ? GizmoYellow : GizmoAxisColours[handle - HandleX]);
        for (int k = 0; k < DrawSegments; ++k) {
            dvec3 p0 = RingPoint(handle, TwoPi * k / DrawSegments);
            dvec3 p1 = RingPoint(handle, TwoPi * (k + 1) / DrawSegments);
            const double d0 = ViewPlaneValue(p0), d1 = ViewPlaneValue(p1);
            // Past this test at least one end is in front, so at most one of the two cuts below
            // applies. With d0 = -1 and d1 = 3, p0 moves to 3/4 of the way from p1 to its old
            // place, where the distance is 0.
            if (!(d0 > 0.0 || d1 > 0.0)) continue;
            // The end behind the view plane is moved onto it.
            if (d0 < 0.0) p0 = p1 + (p0 - p1) * (d1 / (d1 - d0));
            if (d1 < 0.0) p1 = p0 + (p1 - p0) * (d0 / (d0 - d1));
            DrawLine(p0, p1, colour, 1);
        }
    }
}

void CZKUNEdtRotator::DrawLabel() {
    // The free handle turns about two axes and has no single angle to show, so its text stays
    // empty.
    const std::string text = m_activeHandle == HandleFree
                                 ? std::string()
                                 : FormatGizmoValue(LabelFormats[m_activeHandle - HandleX], m_angle);
    const int item = DrawText(m_centre, text, GizmoWhite);
    const int w = GetTextWidth(item), h = GetTextHeight(item);
    // Half the width centres the text on the gizmo. The height term is integer arithmetic: a text
    // height of 15 gives 22.
    PlaceText(item, m_screenCentre.x - w / 2.0, m_screenCentre.y - (m_size + 3 * h / 2));
}

}  // namespace ZKSmartUnigine
