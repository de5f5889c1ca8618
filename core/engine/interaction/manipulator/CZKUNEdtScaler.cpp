/*
 * Changes the scale part of m_objectTransform from mouse travel while keeping its translation and
 * rotation. Each drag step splits the transform into translation, angles and factors, replaces one
 * or all factors, and composes it again. RefreshGeometry turns the axes to the camera and places
 * the tips and midpoints that picking and drawing share, so it runs both before the travel is
 * measured and after the transform changes. New factors are worked out from those held at the
 * press, not from the previous step, so they don't compound.
 */
#include "core/engine/interaction/manipulator/CZKUNEdtScaler.h"

#include <algorithm>
#include <cmath>

#include "core/engine/interaction/manipulator/GizmoHelpers.h"

namespace ZKSmartUnigine {

using Unigine::Math::dmat4;
using Unigine::Math::dot;
using Unigine::Math::dvec3;
using Unigine::Math::dvec4;
using Unigine::Math::length;
using Unigine::Math::mat3;
using Unigine::Math::normalize;
using Unigine::Math::vec3;
using Unigine::Math::vec4;

namespace {

// The lower bound for a factor set by dragging. It stops a long inward drag from reaching zero or
// a negative factor, which would flatten or mirror the object.
constexpr double MinimumFactor = 0.001;

struct SZKUNDecomposed {
    dvec3 translation;
    vec3 angles;
    dvec3 scale;
};

// Translation, XYZ Euler angles in degrees (each in [-0.001, 360)) and the
// scale factors along the transform's own axes.
SZKUNDecomposed DecomposeTransform(const dmat4& m) {
    const mat3 r = Unigine::Math::rotation(m);
    const mat3 o = Unigine::Math::orthonormalize(r);
    // The transpose of an orthonormal matrix is its inverse, so this removes the rotation and
    // leaves the scale. Only the diagonal is returned, so any shear is dropped when the transform
    // is composed again.
    const mat3 s = Unigine::Math::transpose(o) * r;
    vec3 angles = Unigine::Math::decomposeRotationXYZ(o);
    // An angle of -90 becomes 270, while a rounding remnant such as -0.0005 stays as it is instead
    // of jumping to almost 360.
    for (int i = 0; i < 3; ++i)
        if (angles[i] < -0.001f) angles[i] += 360.0f;
    return {m.getTranslate(), angles, dvec3(s.m00, s.m11, s.m22)};
}

dmat4 ComposeTransform(const dvec3& translation, const vec3& angles, const vec3& scale) {
    // The scale stands right of the rotation and so acts first, along the object's own axes,
    // matching the factors DecomposeTransform reads.
    const mat3 rotationScale = Unigine::Math::composeRotationXYZ(angles) * mat3(Unigine::Math::scale(scale));
    return Unigine::Math::translate(translation) * dmat4(rotationScale);
}

// The factors of the transform along its own axes, as the labels show them.
dvec3 ScaleFactors(const dmat4& m) {
    const mat3 r = Unigine::Math::rotation(m);
    const mat3 s = Unigine::Math::inverse(Unigine::Math::orthonormalize(r)) * r;
    return dvec3(s.m00, s.m11, s.m22);
}

// The unsigned angle in degrees between two vectors, exact for parallel ones.
double AngleBetween(const dvec3& a, const dvec3& b) {
    // The result runs from 0 to 180. A zero vector gives atan2(0, 0), which is 0, so uniform
    // dragging can pass in a travel of no length.
    return std::atan2(length(Unigine::Math::cross(a, b)), dot(a, b)) * (180.0 / Unigine::Math::PI);
}

}  // namespace

CZKUNEdtScaler::CZKUNEdtScaler() : CZKUNEditorManipulator(Unigine::Gui::CURSOR_SCALE) {}

void CZKUNEdtScaler::RefreshGeometry() {
    const dvec3 c = m_objectTransform.getTranslate();
    m_centre = c;
    // The axes point into the half-space that faces the camera.
    const dvec3 toCamera = GetCameraPosition() - c;
    // The stored axes themselves are flipped, so later GetAxis calls see the new direction. A
    // factor doesn't depend on its axis's sign, and dragging towards a drawn tip makes the object
    // larger.
    for (dvec3* axis : {&m_axisX, &m_axisY, &m_axisZ})
        if (dot(*axis, toCamera) < 0.0) *axis = -*axis;
    const dvec3 pixel = WorldToScreen(c);
    m_screenCentre = dvec3(pixel.x, pixel.y, 0.0);
    m_worldScale = GetWorldScale(c);
    const double s = m_worldScale;
    for (int k = 0; k < 3; ++k) {
        m_handlePoints[1 + k] = c + GetAxis(k) * s;
        m_handlePoints[4 + k] = c + GetAxis(k) * (s * 0.5);
    }
}

// Axis lines are tested first, then the uniform area, which overrides any axis found.
void CZKUNEdtScaler::PickHandle(const dvec3& mouse) {
    m_activeHandle = NoHandle;
    const SZKUNMouseRay ray = GetMouseRay(mouse);
    const dvec3 c = m_centre;
    const auto planeHit = [&](const dvec3& n) { return IntersectPlane(dvec4(n, -dot(n, c)), ray); };
    const dvec3 hX = planeHit(m_axisX), hY = planeHit(m_axisY), hZ = planeHit(m_axisZ);
    const dvec3 e = GetCameraPosition();
    const auto near = [&](int axis) {
        return IsAxisEnabled(axis) &&
               PointSegmentDistance(mouse, m_screenCentre, WorldToScreen(m_handlePoints[1 + axis])) <
                   PickDistance;
    };
    if (near(0)) m_activeHandle = HandleX;
    if (near(1)) {
        // When both the X and Y lines are within reach, Y takes over only if the ray meets the
        // plane normal to Z closer to the camera than the plane normal to Y. Equal distances keep
        // X.
        if (m_activeHandle == NoHandle)
            m_activeHandle = HandleY;
        else if (m_activeHandle == HandleX && length(hZ - e) < length(hY - e))
            m_activeHandle = HandleY;
    }
    if (near(2)) {
        if (m_activeHandle == NoHandle)
            m_activeHandle = HandleZ;
        else if (m_activeHandle == HandleX && length(hX - e) < length(hY - e))
            m_activeHandle = HandleZ;
        else if (m_activeHandle == HandleY && length(hZ - e) > length(hX - e))
            m_activeHandle = HandleZ;
    }
    if (m_axisMask != AllAxes) return;
    const double s = m_worldScale;
    const auto inTriangle = [&](const dvec3& hit, const dvec3& a, const dvec3& b) {
        // The coordinates are fractions of the gizmo's size, and the area reaches the axis
        // midpoints at 0.5. A hit at (0.2, 0.25) is inside; one at (0.3, 0.3) is outside.
        const double u = dot(a, hit - c) / s, v = dot(b, hit - c) / s;
        return u >= 0.0 && v >= 0.0 && u + v <= 0.5;
    };
    if (inTriangle(hX, m_axisY, m_axisZ) || inTriangle(hZ, m_axisX, m_axisY) ||
        inTriangle(hY, m_axisX, m_axisZ))
        m_activeHandle = HandleUniform;
}

bool CZKUNEdtScaler::DragStep(const dvec3& mouse) {
    // A gizmo of no size turns no travel into a factor.
    if (m_size == 0) return false;
    const SZKUNDecomposed now = DecomposeTransform(m_objectTransform);
    RefreshGeometry();
    // The start values stay in locals until the step has succeeded, so a refused step leaves the
    // stored press point and start scale alone.
    const dvec3 start = m_dragState == DragIdle ? now.scale : m_startScale;
    const dvec3 press = m_dragState == DragIdle ? mouse : m_pressPoint;
    const dvec3 travel(mouse.x - press.x, mouse.y - press.y, 0.0);
    dvec3 scale = now.scale;
    if (m_activeHandle == HandleUniform) {
        // A travel of one m_size gives a delta of 1, which changes the factor by a tenth: a start
        // factor of 2 becomes 2.2. Right and up on screen enlarge, left and down shrink.
        double delta = length(travel) / m_size;
        if (travel.x - travel.y < 0.0) delta = -delta;
        // The sign flips where the travel runs along the (1, 1) diagonal. Delta fades to zero
        // within 30 degrees of that line, so the scale doesn't jump there; at 15 degrees it is
        // halved. Folding angles above 90 treats both ends of the diagonal alike, so 165 counts as
        // 15.
        double angle = AngleBetween(dvec3(1, 1, 0), travel);
        if (angle > 90.0) angle = 180.0 - angle;
        if (angle < 30.0) delta = delta * angle / 30.0;
        for (int k = 0; k < 3; ++k) scale[k] = std::max(start[k] * (delta * 0.1 + 1.0), MinimumFactor);
    } else {
        const int k = m_activeHandle - HandleX;
        const dvec3 from = WorldToScreen(m_centre), to = WorldToScreen(m_centre + GetAxis(k));
        const dvec3 dir = normalize(dvec3(to.x - from.x, to.y - from.y, 0.0));
        // An axis along the view ray has no direction on screen: the frame is skipped.
        if (!(length(dir) > 0.5) || !std::isfinite(dir.x) || !std::isfinite(dir.y)) return false;
        // Only the travel along the projected axis counts. For a direction of (1, 0), a travel of
        // (50, 20) and a size of 100, delta is 0.5 and the factor grows by 5%.
        const double delta = dot(travel, dir) / m_size;
        scale[k] = std::max(start[k] * (delta * 0.1 + 1.0), MinimumFactor);
    }
    m_startScale = start;
    m_pressPoint = press;
    m_currentScale = scale;
    // Axes that weren't dragged keep the factors just decomposed, and the position and angles come
    // from the same decomposition.
    m_objectTransform = ComposeTransform(now.translation, now.angles, vec3(m_currentScale));
    RefreshGeometry();
    return true;
}

void CZKUNEdtScaler::Render() {
    if (!BeginRender()) return;
    const dvec3 c = m_centre;
    const double s = m_worldScale;
    const dvec3* p = m_handlePoints;
    const bool uniform = m_activeHandle == HandleUniform;
    vec4 colours[3];
    for (int k = 0; k < 3; ++k)
        colours[k] = Tint(m_activeHandle == HandleX + k || uniform ? GizmoYellow : GizmoAxisColours[k]);
    const vec4 fill = Tint(uniform ? GizmoActiveFill : GizmoFill);
    const bool all = m_axisMask == AllAxes;

    if (all) DrawTriangle(p[4], p[5], p[6], fill, 0);
    for (int k = 0; k < 3; ++k)
        if (IsAxisEnabled(k)) DrawLine(c, p[1 + k], colours[k], 0);
    if (all) {
        DrawLine(p[4], p[5], Opaque(fill), 0);
        DrawLine(p[5], p[6], Opaque(fill), 0);
        DrawLine(p[6], p[4], Opaque(fill), 0);
    }
    // A cube centred at 0.95 with a half edge of 0.05 has its outer face exactly at the axis tip.
    for (int k = 0; k < 3; ++k)
        if (IsAxisEnabled(k)) DrawCube(c + GetAxis(k) * (0.95 * s), 0.05 * s, colours[k]);
    if (!IsMouseGrabbed()) return;
    // The labels are read back from the transform, so they show total factors and not the change
    // made by this drag.
    const dvec3 factors = ScaleFactors(m_objectTransform);
    for (int k = 0; k < 3; ++k)
        if (m_activeHandle == HandleX + k || uniform) DrawLabel(k, factors[k]);
}

void CZKUNEdtScaler::DrawCube(const dvec3& centre, double halfEdge, const vec4& colour) {
    // Each pass draws the two faces across one axis, spanned by the other two taken cyclically.
    // The corners go round the face in order, so the quad doesn't cross itself.
    for (int k = 0; k < 3; ++k) {
        const dvec3 n = GetAxis(k) * halfEdge;
        const dvec3 a = GetAxis((k + 1) % 3) * halfEdge, b = GetAxis((k + 2) % 3) * halfEdge;
        for (double side : {1.0, -1.0}) {
            const dvec3 face = centre + n * side;
            DrawQuad(face - a - b, face + a - b, face + a + b, face - a + b, colour, 0);
        }
    }
}

void CZKUNEdtScaler::DrawLabel(int axis, double factor) {
    const dvec3& tip = m_handlePoints[1 + axis];
    PlaceTextBeyond(DrawText(tip, FormatGizmoValue("%.3f", factor), GizmoWhite), tip, m_screenCentre);
}

}  // namespace ZKSmartUnigine
