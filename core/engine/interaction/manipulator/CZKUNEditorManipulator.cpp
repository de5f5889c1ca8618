/*
 * Supplies the shared machinery of the transform gizmos: camera matrices, screen projection, mouse
 * rays, snapping, pooled canvas drawing and the hover and drag protocol. A frame starts in Update,
 * which refreshes the matrices and then calls the input and render hooks. Derived gizmos route
 * these through RunInputProtocol and BeginRender and fill in PickHandle and DragStep. Drawing and
 * hover tests use the same WorldToScreen, so what is drawn and what can be grabbed agree. The
 * active handle and the drag state carry a drag from one frame to the next.
 */
#include "core/engine/interaction/manipulator/CZKUNEditorManipulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/engine/interaction/manipulator/GizmoHelpers.h"
#include "core/engine/wrap/util/NodeUtils.h"
#include "core/engine/wrap/value/ValueConversions.h"

namespace ZKSmartUnigine {

using Unigine::Math::dmat4;
using Unigine::Math::dvec3;
using Unigine::Math::dvec4;
using Unigine::Math::vec3;
using Unigine::Math::vec4;

namespace {

// The canvas fills the GUI, lies over the other widgets' places and under
// them for input: expand, overlap and background.
constexpr int CanvasAlignment =
    Unigine::Gui::ALIGN_EXPAND | Unigine::Gui::ALIGN_OVERLAP | Unigine::Gui::ALIGN_BACKGROUND;

// The canvases of the live gizmos. A press on any of them is a press on the
// gizmos: they all fill the GUI, so the topmost one takes every press.
std::set<const Unigine::Widget*>& GizmoCanvases() {
    // The set holds plain addresses that are only compared, never dereferenced. Being created on
    // first use, it exists before the first gizmo registers.
    static std::set<const Unigine::Widget*> canvases;
    return canvases;
}

}  // namespace

CZKUNEditorManipulator::CZKUNEditorManipulator(int cursor) : m_cursor(cursor) {
    m_gui = Unigine::Gui::get();
    m_canvas = Unigine::WidgetCanvas::create(m_gui);
    m_gui->addChild(m_canvas, CanvasAlignment);
    m_canvasWidget = m_canvas.get();
    GizmoCanvases().insert(m_canvasWidget);
    RefreshProjection();
    RefreshView();
    SetAxisMask(AllAxes);
    SetSize(128);
    SetStep(1e-6f);
    SetColor(SZKLGZkgClr(255, 255, 255, 255));
    // Ends in RefreshGeometry, which is virtual. During this constructor the call reaches the
    // empty version of this class, so a derived gizmo can't rely on it for its first geometry.
    SetBasis(CZKIMTransf());
}

CZKUNEditorManipulator::~CZKUNEditorManipulator() {
    // Uses the stored address because m_canvas may already be null when the engine has destroyed
    // the widget. An entry left behind could match a later widget at the same address.
    GizmoCanvases().erase(m_canvasWidget);
    if (m_canvas) {
        m_gui->removeChild(m_canvas);
        m_canvas.destroy();
    }
    m_canvas.clear();
    m_gui.clear();
}

// Input comes before rendering so that the picture already shows the transform changed by this
// frame's drag, and both need the fresh matrices.
void CZKUNEditorManipulator::Update() {
    RefreshProjection();
    RefreshView();
    HandleInput();
    Render();
}

void CZKUNEditorManipulator::RefreshProjection() {
    // The engine's player projection already carries the app's aspect, which
    // is the main GUI's: width / height is corrected in it.
    if (const Unigine::Ptr<Unigine::Player> player = GetCurrentPlayer())
        m_projection = player->getProjection();
}

void CZKUNEditorManipulator::RefreshView() {
    const Unigine::Ptr<Unigine::Player> player = GetCurrentPlayer();
    // Without a player the matrices of the last frame stay in use.
    if (!player) return;
    m_view = Unigine::Math::inverse(player->getWorldTransform());
    m_inverseView = Unigine::Math::inverse(m_view);
}

void CZKUNEditorManipulator::SetBasis(const CZKIMTransf& basis) {
    m_basis = CvtTransfToDMat4(basis);
    m_inverseBasis = Unigine::Math::inverse(m_basis);
    const auto column = [this](int c) {
        // The axes are unit length, while m_basis keeps its scale. A first column of (2, 0, 0)
        // gives the X axis (1, 0, 0), but one unit in the basis still spans two world units when
        // snapping.
        return Unigine::Math::normalize(dvec3(m_basis.get(0, c), m_basis.get(1, c), m_basis.get(2, c)));
    };
    m_axisX = column(0);
    m_axisY = column(1);
    m_axisZ = column(2);
    RefreshGeometry();
}

CZKUNEditorManipulator::CZKIMTransf CZKUNEditorManipulator::GetBasis() {
    return CvtDMat4ToTransf(m_basis);
}

void CZKUNEditorManipulator::SetObjectTransform(const CZKIMTransf& transform) {
    m_objectTransform = CvtTransfToDMat4(transform);
    // A newly set transform is also the new reference, so the delta is the identity until a drag
    // changes the object.
    m_referenceTransform = m_objectTransform;
}

CZKUNEditorManipulator::CZKIMTransf CZKUNEditorManipulator::GetObjectTransform() {
    return CvtDMat4ToTransf(m_objectTransform);
}

CZKUNEditorManipulator::CZKIMTransf CZKUNEditorManipulator::GetDeltaTransform() {
    // Delta times reference gives the object transform. With pure translations, a reference at x =
    // 2 and an object at x = 5 yield a delta of 3.
    return CvtDMat4ToTransf(m_objectTransform * Unigine::Math::inverse(m_referenceTransform));
}

void CZKUNEditorManipulator::SetSize(int pixels) {
    m_size = std::max(pixels, 0);
}

void CZKUNEditorManipulator::SetStep(float step) {
    // The lower limit keeps SnapValue from dividing by zero.
    m_step = std::max(step, 1e-6f);
}

void CZKUNEditorManipulator::SetColor(const SZKLGZkgClr& colour) {
    const auto unit = [](std::uint8_t byte) { return std::clamp(float(byte) / 255.0f, 0.0f, 1.0f); };
    m_colour = vec4(unit(colour.r), unit(colour.g), unit(colour.b), unit(colour.a));
}

CZKUNEditorManipulator::SZKLGZkgClr CZKUNEditorManipulator::GetColor() {
    // The fraction is cut off, not rounded: 0.5 becomes 127.5 and then 127.
    const auto byte = [](float unit) { return std::uint8_t(unit * 255.0f); };
    return SZKLGZkgClr(byte(m_colour.x), byte(m_colour.y), byte(m_colour.z), byte(m_colour.w));
}

// Runs one frame of hover or drag. The handle is picked anew while the mouse is free, then stays
// fixed while it is grabbed, so a fast drag can't jump to another handle. DragStep runs only for
// an active handle, with the left button down and a press that began on a gizmo.
void CZKUNEditorManipulator::RunInputProtocol() {
    RefreshView();
    if (!m_visible || !IsInFront()) {
        m_activeHandle = NoHandle;
        m_dragState = DragIdle;
        return;
    }
    RefreshGeometry();
    const bool grabbed = IsMouseGrabbed();
    if (!grabbed) PickHandle(GetMousePixel());
    if (m_activeHandle == NoHandle) {
        OnNoActiveHandle();
        FinishDrag();
        return;
    }
    if (!grabbed || !PressBeganOnGizmo()) {
        OnDragReleased();
        FinishDrag();
        return;
    }
    // Kept so that the observer hears of a change only when the step really altered the transform.
    const dmat4 before = m_objectTransform;
    const int buttons = m_gui->getMouseButton();
    if (buttons & 1) {
        m_gui->setMouseCursor(m_cursor);
        // On its first usable frame DragStep still sees DragIdle and can take its start values; by
        // the next frame the state is Dragging. A step that returns false leaves an idle drag
        // idle.
        if (DragStep(GetMousePixel()) && m_dragState == DragIdle) m_dragState = DragFirstFrame;
    }
    if (!(m_objectTransform == before) && m_observer) m_observer->OnTransformChanged();
    if (buttons & 8) m_gui->setMouseButton((buttons & ~8) | 1);
    if (m_dragState == DragFirstFrame) m_dragState = Dragging;
}

bool CZKUNEditorManipulator::PressBeganOnGizmo() const {
    const Unigine::Ptr<Unigine::Widget> focus = m_gui->getFocus();
    return focus && GizmoCanvases().count(focus.get()) != 0;
}

void CZKUNEditorManipulator::FinishDrag() {
    // The idle check makes repeated calls harmless: the observer is told once per drag, and a mere
    // hover reports nothing.
    if (m_dragState != DragIdle && m_observer) m_observer->OnTransformFinished();
    m_dragState = DragIdle;
}

bool CZKUNEditorManipulator::BeginRender() {
    // Clearing comes before the visibility test, otherwise a gizmo that was just hidden would
    // leave its last shapes on the canvas.
    ClearCanvas();
    if (!m_visible || !IsInFront()) return false;
    RefreshGeometry();
    return true;
}

bool CZKUNEditorManipulator::IsInFront() const {
    const dvec3 eye = m_view * m_objectTransform.getTranslate();
    // This is the homogeneous w of the object's position. With a perspective bottom row of (0, 0,
    // -1, 0), a point 5 units ahead gives 5 and one behind gives a negative value. An orthographic
    // row of (0, 0, 0, 1) always gives 1.
    const double w =
        m_projection.m30 * eye.x + m_projection.m31 * eye.y + m_projection.m32 * eye.z + m_projection.m33;
    return w > 1e-6;
}

dvec3 CZKUNEditorManipulator::WorldToScreen(const dvec3& point) const {
    const dvec3 eye = m_view * point;
    const auto row = [&](int r) {
        return m_projection.get(r, 0) * eye.x + m_projection.get(r, 1) * eye.y +
               m_projection.get(r, 2) * eye.z + m_projection.get(r, 3);
    };
    // The absolute value keeps points behind the camera from being mirrored through the screen
    // centre. A w of zero yields non-finite pixels, which callers have to handle.
    const double w = std::fabs(row(3));
    const double x = row(0) / w, y = row(1) / w, z = row(2) / w;
    // Maps -1..1 to pixels and turns y over. In an 800 by 600 GUI, x = 0.5 and y = 0.5 land on
    // pixel (600, 150).
    return dvec3((0.5 + 0.5 * x) * m_gui->getWidth(), (0.5 - 0.5 * y) * m_gui->getHeight(), z);
}

float CZKUNEditorManipulator::GetWorldScale(const dvec3& point) const {
    // Measures how many pixels one world unit along the camera's up direction covers. If that is
    // 64 and the size is 128, the scale is 2 world units. A zero or non-finite length gives 0.
    const dvec3 a = WorldToScreen(point), b = WorldToScreen(point + GetCameraUp());
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0.0) || !std::isfinite(length)) return 0.0f;
    return float(double(m_size) / length);
}

CZKUNEditorManipulator::SZKUNMouseRay CZKUNEditorManipulator::GetMouseRay(int x, int y) const {
    const double width = m_gui->getWidth(), height = m_gui->getHeight();
    const double a = -(2.0 * x / width - 1.0 + m_projection.m02) / m_projection.m00;
    const double b = (2.0 * y / height - 1.0 + m_projection.m12) / m_projection.m11;
    SZKUNMouseRay ray;
    dvec3 q;
    // A -1 here marks a perspective projection, whose rays all start at the camera. Otherwise the
    // rays run parallel and each starts at its own pixel's position.
    if (std::fabs(m_projection.m32 + 1.0f) < 1e-6f) {
        ray.origin = GetCameraPosition();
        q = m_inverseView * dvec3(a, b, 1.0);
    } else {
        ray.origin = m_inverseView * dvec3(-a, -b, -1.0);
        q = m_inverseView * dvec3(-a, -b, 1.0);
    }
    // q lies behind the origin as seen from the camera, so this difference points forward. For the
    // centre pixel of a centred perspective view, q is (0, 0, 1) in eye space and the ray runs
    // along -z.
    ray.direction = ray.origin - q;
    return ray;
}

CZKUNEditorManipulator::SZKUNMouseRay CZKUNEditorManipulator::GetMouseRay(const dvec3& mouse) const {
    return GetMouseRay(int(mouse.x), int(mouse.y));
}

dvec3 CZKUNEditorManipulator::IntersectPlane(const dvec4& plane, const SZKUNMouseRay& ray) {
    const dvec3 n = plane.xyz();
    const double t = -(Unigine::Math::dot(n, ray.origin) + plane.w) / Unigine::Math::dot(n, ray.direction);
    return ray.origin + ray.direction * t;
}

bool CZKUNEditorManipulator::IntersectPlaneGuarded(const dvec4& plane, const SZKUNMouseRay& ray, dvec3& hit) {
    const dvec3 n = plane.xyz();
    const double along = Unigine::Math::dot(n, ray.direction);
    // The direction is not normalized, so this limit scales with the ray's length. On every
    // failure hit keeps its old value.
    if (std::fabs(along) < double(0.001f)) return false;
    const double t = -(Unigine::Math::dot(n, ray.origin) + plane.w) / along;
    if (t < 0.0) return false;
    const dvec3 found = ray.origin + ray.direction * t;
    if (!IsFinite(found)) return false;
    hit = found;
    return true;
}

double CZKUNEditorManipulator::PointSegmentDistance(const dvec3& m, const dvec3& a, const dvec3& b) {
    const double abx = b.x - a.x, aby = b.y - a.y;
    const double span = abx * abx + aby * aby;
    // Written as a negated comparison so that a NaN span is rejected too.
    if (!(span > 1e-12) || !std::isfinite(span) || !IsFinite(m))
        return std::numeric_limits<double>::infinity();
    // Clamping limits the nearest point to the segment. From (0, 0) to (10, 0), a mouse at (5, 3)
    // is 3 away; at (14, 3) t stops at 1 and the distance to the end is 5.
    const double t = std::clamp(((m.x - a.x) * abx + (m.y - a.y) * aby) / span, 0.0, 1.0);
    return std::hypot(a.x + t * abx - m.x, a.y + t * aby - m.y);
}

dvec3 CZKUNEditorManipulator::ProjectOnAxis(const dvec3& axis, const dvec3& v) {
    return axis * Unigine::Math::dot(axis, v);
}

double CZKUNEditorManipulator::SnapValue(double value) const {
    const double s = m_step;
    const double q = value / s;
    // The signed remainder past the last multiple towards zero. With a step of 0.5, 1.3 leaves
    // 0.3, more than half a step, and goes up to 1.5; 1.25 leaves exactly 0.25 and falls to 1.0.
    // Negative values mirror this.
    const double f = (q - std::trunc(q)) * s;
    if (f > s * 0.5) return value - f + s;
    if (f < -s * 0.5) return value - f - s;
    return value - f;
}

dvec3 CZKUNEditorManipulator::SnapInBasis(const dvec3& point) const {
    const dvec3 local = m_inverseBasis * point;
    return m_basis * dvec3(SnapValue(local.x), SnapValue(local.y), SnapValue(local.z));
}

dvec3 CZKUNEditorManipulator::GetCameraRight() const {
    // For a view without scale, the rows of its rotation are the camera's axes in world space, so
    // no inverse is needed.
    return dvec3(m_view.m00, m_view.m01, m_view.m02);
}

dvec3 CZKUNEditorManipulator::GetCameraUp() const {
    return dvec3(m_view.m10, m_view.m11, m_view.m12);
}

dvec3 CZKUNEditorManipulator::GetMousePixel() const {
    return dvec3(m_gui->getMouseX(), m_gui->getMouseY(), 0.0);
}

bool CZKUNEditorManipulator::IsMouseGrabbed() const {
    return m_gui->getMouseGrab() != 0;
}

vec4 CZKUNEditorManipulator::Tint(const vec4& colour) const {
    return vec4(colour.x * m_colour.x, colour.y * m_colour.y, colour.z * m_colour.z, colour.w * m_colour.w);
}

// Items are emptied but stay on the canvas for reuse, so the pools grow only to the needs of the
// busiest frame.
void CZKUNEditorManipulator::ClearCanvas() {
    for (int i = 0; i < m_usedLines; ++i) m_canvas->clearLinePoints(i);
    for (int i = 0; i < m_usedPolygons; ++i) m_canvas->clearPolygonPoints(i);
    for (int i = 0; i < m_usedTexts; ++i) m_canvas->setTextText(i, "");
    m_usedLines = m_usedPolygons = m_usedTexts = 0;
}

int CZKUNEditorManipulator::TakeLine(int order) {
    // Relies on canvas indices running from zero without gaps, so that the count of used lines is
    // also the next free index.
    const int line = m_usedLines < m_canvas->getNumLines() ? m_usedLines : m_canvas->addLine(order);
    ++m_usedLines;
    // A reused line may still carry the order of its former use.
    m_canvas->setLineOrder(line, order);
    return line;
}

int CZKUNEditorManipulator::TakePolygon(int order) {
    const int polygon =
        m_usedPolygons < m_canvas->getNumPolygons() ? m_usedPolygons : m_canvas->addPolygon(order);
    ++m_usedPolygons;
    m_canvas->setPolygonOrder(polygon, order);
    // The gizmo is seen from every side, so its faces have no back.
    m_canvas->setPolygonTwoSided(polygon, 1);
    return polygon;
}

// Points reach the canvas as pixels: the canvas transform is the identity,
// and each point goes through the same projection as the hover tests.
void CZKUNEditorManipulator::DrawLine(const dvec3& p0, const dvec3& p1, const vec4& colour, int order) {
    const int line = TakeLine(order);
    for (const dvec3& p : {p0, p1}) {
        const dvec3 pixel = WorldToScreen(p);
        m_canvas->addLinePoint(line, vec3(float(pixel.x), float(pixel.y), 0.0f));
    }
    m_canvas->setLineColor(line, colour);
}

void CZKUNEditorManipulator::AddPolygon(std::initializer_list<dvec3> points, const vec4& colour, int order) {
    const int polygon = TakePolygon(order);
    for (const dvec3& p : points) {
        const dvec3 pixel = WorldToScreen(p);
        m_canvas->addPolygonPoint(polygon, vec3(float(pixel.x), float(pixel.y), 0.0f));
    }
    m_canvas->setPolygonColor(polygon, colour);
}

void CZKUNEditorManipulator::DrawQuad(const dvec3& p0, const dvec3& p1, const dvec3& p2, const dvec3& p3,
                                      const vec4& colour, int order) {
    AddPolygon({p0, p1, p2, p3}, colour, order);
}

void CZKUNEditorManipulator::DrawTriangle(const dvec3& p0, const dvec3& p1, const dvec3& p2,
                                          const vec4& colour, int order) {
    AddPolygon({p0, p1, p2}, colour, order);
}

int CZKUNEditorManipulator::DrawText(const dvec3& position, const std::string& text, const vec4& colour) {
    const int item = m_usedTexts < m_canvas->getNumTexts() ? m_usedTexts : m_canvas->addText(0);
    ++m_usedTexts;
    m_canvas->setTextText(item, text.c_str());
    const dvec3 pixel = WorldToScreen(position);
    PlaceText(item, pixel.x, pixel.y);
    m_canvas->setTextColor(item, colour);
    m_canvas->setTextTransform(item, Unigine::Math::mat4::IDENTITY);
    return item;
}

void CZKUNEditorManipulator::PlaceText(int text, double x, double y) {
    m_canvas->setTextPosition(text, Unigine::Math::vec2(float(x), float(y)));
}

void CZKUNEditorManipulator::PlaceTextBeyond(int text, const dvec3& tip, const dvec3& screenCentre) {
    const double w = GetTextWidth(text), h = GetTextHeight(text);
    const dvec3 tipPixel = WorldToScreen(tip);
    const dvec3 dir =
        Unigine::Math::normalize(dvec3(tipPixel.x - screenCentre.x, tipPixel.y - screenCentre.y, 0.0));
    // Puts the text's centre half its width from the tip, then steps back to its top-left corner.
    // For a 40 by 10 text at tip (200, 100) pointing right, the corner is (200, 95); pointing left
    // it is (160, 95), so the text ends at the tip.
    PlaceText(text, tipPixel.x + (dir.x * w - w) * 0.5, tipPixel.y + (dir.y * w - h) * 0.5);
}

int CZKUNEditorManipulator::GetTextWidth(int text) const {
    return m_canvas->getTextWidth(text);
}

int CZKUNEditorManipulator::GetTextHeight(int text) const {
    return m_canvas->getTextHeight(text);
}

}  // namespace ZKSmartUnigine
