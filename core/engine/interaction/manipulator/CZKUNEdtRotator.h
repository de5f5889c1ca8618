#pragma once

// The rotate gizmo: a ring per axis and a camera-facing disc. Dragging a ring
// turns the object about its axis by the mouse travel along the ring's screen
// tangent; dragging inside the disc turns it about the camera's up and right
// axes. Angles snap to the step in degrees.
#include "core/engine/interaction/manipulator/CZKUNEditorManipulator.h"

namespace ZKSmartUnigine {

class CZKUNEdtRotator : public CZKUNEditorManipulator {
public:
    // Handle identifiers.
    enum { HandleFree = 0, HandleX = 1, HandleY = 2, HandleZ = 3 };

    CZKUNEdtRotator();

    EZKUNVirObjType GetVirObjType() override { return RotateGizmo; }
    void HandleInput() override { RunInputProtocol(); }
    void Render() override;
    void RefreshGeometry() override;

protected:
    void PickHandle(const dvec3& mouse) override;
    bool DragStep(const dvec3& mouse) override;
    void OnDragReleased() override { m_dragBase = m_objectTransform; }

private:
    // The point of ring handle at angle phi (radians).
    dvec3 RingPoint(int handle, double phi) const;
    dvec3 RingAxis(int handle) const;
    double ViewPlaneValue(const dvec3& point) const;
    // Orientation (and scale) of the drag base, turned by turn in world space,
    // at the object's current position.
    dmat4 TurnedDragBase(const dmat4& turn) const;
    bool FreeDragStep(const dvec3& mouse);
    bool RingDragStep(const dvec3& mouse);
    void DrawSweep();
    void DrawRings();
    void DrawLabel();

    dvec3 m_screenCentre;
    float m_radius = 0.0f;
    float m_pickRadius = 0.0f;
    dvec4 m_viewPlane;
    dvec3 m_ringAxis;
    dmat4 m_dragBase;
    dvec3 m_pressPoint;
    dvec3 m_ringPoint;
    dvec3 m_tangent;
    dvec3 m_radial;
    double m_angle = 0.0;
};

}  // namespace ZKSmartUnigine
