#pragma once

// What the move, rotate and scale gizmos share: the camera matrices of the
// frame, the gizmo frame and manipulated transform, the options, the screen
// arithmetic, the drawing pools of the gizmo's full-screen canvas and the
// per-frame hover and drag protocol. Pixels are GUI pixels, origin top-left,
// y down. Everything runs on the engine thread.
#include <cstdint>
#include <string>

#include "core/engine/interaction/manipulator/IZKUNEditorManipulator.h"
#include "platform/engine/Gui.h"
#include "platform/engine/MathLib.h"

namespace ZKSmartUnigine {

class CZKUNEditorManipulator : public IZKUNEditorManipulator {
public:
    ~CZKUNEditorManipulator() override;

    // Camera matrices of the frame, then HandleInput and Render.
    void Update() override;
    void HandleInput() override {}
    void Render() override {}
    void RefreshGeometry() override {}

    void SetObserver(IZKUNEditorManipulatorObserver* observer) override { m_observer = observer; }
    void RemoveObserver() override { m_observer = nullptr; }
    void SetBasis(const CZKIMTransf& basis) override;
    CZKIMTransf GetBasis() override;
    void SetObjectTransform(const CZKIMTransf& transform) override;
    CZKIMTransf GetObjectTransform() override;
    CZKIMTransf GetDeltaTransform() override;
    bool IsVisible() override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsActive() override { return m_activeHandle != NoHandle; }
    void SetAxisMask(std::uint32_t mask) override { m_axisMask = mask & AllAxes; }
    std::uint32_t GetAxisMask() override { return m_axisMask; }
    void SetSize(int pixels) override;
    int GetSize() override { return m_size; }
    void SetStep(float step) override;
    float GetStep() override { return m_step; }
    void SetColor(const SZKLGZkgClr& colour) override;
    SZKLGZkgClr GetColor() override;

protected:
    using dvec3 = Unigine::Math::dvec3;
    using dvec4 = Unigine::Math::dvec4;
    using dmat4 = Unigine::Math::dmat4;
    using vec4 = Unigine::Math::vec4;

    static constexpr int NoHandle = -1;
    static constexpr std::uint32_t AxisX = 1, AxisY = 2, AxisZ = 4, AllAxes = 7;
    // Handles within this many pixels of the mouse are under it.
    static constexpr double PickDistance = 8.0;

    // Drag states.
    static constexpr int DragIdle = 0, DragFirstFrame = 1, Dragging = 2;

    // A mouse ray: origin and forward direction (not normalized).
    struct SZKUNMouseRay {
        dvec3 origin;
        dvec3 direction;
    };

    // cursor: the GUI cursor shown while a handle is dragged.
    explicit CZKUNEditorManipulator(int cursor);

    // The hover test: sets the active handle (NoHandle when nothing is near)
    // for the mouse pixel (x, y, 0).
    virtual void PickHandle(const dvec3& mouse) = 0;
    // One frame of a drag of the active handle with the left button held.
    // False when the frame gives no usable drag (a degenerate view): the
    // transform is left as it stood and a drag that has not begun waits for
    // the next frame to take its start values.
    virtual bool DragStep(const dvec3& mouse) = 0;
    // While no handle is active.
    virtual void OnNoActiveHandle() {}
    // When the drag ends or never began with a handle still active.
    virtual void OnDragReleased() {}

    // The common protocol of HandleInput.
    void RunInputProtocol();
    // The common start of Render: empties the pools; false when nothing is to
    // be drawn (invisible or behind the camera), else refreshes the geometry.
    bool BeginRender();

    bool IsInFront() const;
    // Pixel x, y and the depth z / |w| of a world point.
    dvec3 WorldToScreen(const dvec3& point) const;
    // The world length that spans the gizmo's size in pixels at point.
    float GetWorldScale(const dvec3& point) const;
    SZKUNMouseRay GetMouseRay(int x, int y) const;
    SZKUNMouseRay GetMouseRay(const dvec3& mouse) const;
    // The plane n.p + w = 0 as (n, w). The plain form returns the hit as it
    // falls (non-finite for a ray along the plane); the guarded form fails for
    // a ray nearly along the plane, a plane behind the ray's origin or a
    // non-finite hit.
    static dvec3 IntersectPlane(const dvec4& plane, const SZKUNMouseRay& ray);
    static bool IntersectPlaneGuarded(const dvec4& plane, const SZKUNMouseRay& ray, dvec3& hit);
    // Pixel distance from m to the segment a-b (z ignored). A segment whose
    // ends fall on one pixel position, or that is not finite, is never near:
    // its distance is infinite.
    static double PointSegmentDistance(const dvec3& m, const dvec3& a, const dvec3& b);
    static dvec3 ProjectOnAxis(const dvec3& axis, const dvec3& v);
    // The nearest multiple of the step; an exact half rounds towards zero.
    double SnapValue(double value) const;
    // The point snapped on the basis's lattice.
    dvec3 SnapInBasis(const dvec3& point) const;

    // The gizmo's unit axis 0 X, 1 Y or 2 Z, and whether the mask enables it.
    dvec3 GetAxis(int axis) const { return axis == 0 ? m_axisX : axis == 1 ? m_axisY : m_axisZ; }
    bool IsAxisEnabled(int axis) const { return (m_axisMask & (1u << axis)) != 0; }
    dvec3 GetCameraPosition() const { return m_inverseView.getTranslate(); }
    dvec3 GetCameraRight() const;
    dvec3 GetCameraUp() const;
    dvec3 GetMousePixel() const;
    bool IsMouseGrabbed() const;
    // A handle colour multiplied by the gizmo colour.
    vec4 Tint(const vec4& colour) const;

    void DrawLine(const dvec3& p0, const dvec3& p1, const vec4& colour, int order);
    void DrawQuad(const dvec3& p0, const dvec3& p1, const dvec3& p2, const dvec3& p3, const vec4& colour,
                  int order);
    void DrawTriangle(const dvec3& p0, const dvec3& p1, const dvec3& p2, const vec4& colour, int order);
    // A text at the pixel of position; returns its canvas item for placing.
    int DrawText(const dvec3& position, const std::string& text, const vec4& colour);
    // Moves a drawn text so that its top-left corner lies at pixel.
    void PlaceText(int text, double x, double y);
    // Moves a text drawn at a handle tip just beyond it, along the handle's
    // direction on screen from the screen centre.
    void PlaceTextBeyond(int text, const dvec3& tip, const dvec3& screenCentre);
    int GetTextWidth(int text) const;
    int GetTextHeight(int text) const;

    IZKUNEditorManipulatorObserver* m_observer = nullptr;
    Unigine::Ptr<Unigine::Gui> m_gui;
    Unigine::Ptr<Unigine::WidgetCanvas> m_canvas;
    Unigine::Math::mat4 m_projection;
    dmat4 m_view;
    dmat4 m_inverseView;
    dmat4 m_basis;
    dmat4 m_inverseBasis;
    dmat4 m_objectTransform;
    dmat4 m_referenceTransform;
    dvec3 m_centre;
    dvec3 m_axisX{1, 0, 0}, m_axisY{0, 1, 0}, m_axisZ{0, 0, 1};
    bool m_visible = true;
    std::uint32_t m_axisMask = AllAxes;
    int m_size = 128;
    float m_step = 1e-6f;
    vec4 m_colour{1, 1, 1, 1};
    int m_activeHandle = NoHandle;
    int m_dragState = DragIdle;
    int m_usedLines = 0, m_usedPolygons = 0, m_usedTexts = 0;

private:
    void RefreshProjection();
    void RefreshView();
    // A press that began on a gizmo's canvas, not on another widget.
    bool PressBeganOnGizmo() const;
    // Ends a drag under way with one OnTransformFinished.
    void FinishDrag();
    void ClearCanvas();
    int TakeLine(int order);
    int TakePolygon(int order);
    void AddPolygon(std::initializer_list<dvec3> points, const vec4& colour, int order);

    int m_cursor;
    // The canvas as the press check knows it, also once the engine destroyed it.
    const Unigine::Widget* m_canvasWidget = nullptr;
};

}  // namespace ZKSmartUnigine
