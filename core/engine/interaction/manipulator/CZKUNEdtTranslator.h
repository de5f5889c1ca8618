#pragma once

// The move gizmo: three axis arrows and three plane squares of constant
// screen size; a drag moves the object along an axis or within a plane,
// snapped to the step's lattice in the basis, and labels show the distance
// moved along each involved axis.
#include "core/engine/interaction/manipulator/CZKUNEditorManipulator.h"

namespace ZKSmartUnigine {

class CZKUNEdtTranslator : public CZKUNEditorManipulator {
public:
    // Handle identifiers.
    enum { HandleX = 1, HandleY = 2, HandleZ = 3, HandleYZ = 7, HandleXZ = 8, HandleXY = 9 };

    CZKUNEdtTranslator();

    EZKUNVirObjType GetVirObjType() override { return MoveGizmo; }
    void HandleInput() override { RunInputProtocol(); }
    void Render() override;
    void RefreshGeometry() override;

protected:
    void PickHandle(const dvec3& mouse) override;
    bool DragStep(const dvec3& mouse) override;
    void OnNoActiveHandle() override;
    void OnDragReleased() override;

private:
    // A plane square: its handle, normal, in-plane axes with their side
    // signs, and its corner points.
    struct Square;
    Square SquareOf(int handle) const;
    // Whether the active handle moves along axis (0 X, 1 Y, 2 Z).
    bool ActiveInvolves(int axis) const;
    void DrawArrowHead(int axis, const vec4& colour);
    void DrawLabel(int axis);

    dmat4 m_dragBase;
    dvec3 m_dragStartPoint;
    dvec3 m_moveOffset;
    // Index 1-3 arrow tips, 4-6 square axis points, 7-9 square outer corners (YZ, XZ, XY).
    dvec3 m_handlePoints[11];
    dvec3 m_screenCentre;
    float m_worldScale = 0.0f;
    float m_planeSigns[3] = {1.0f, 1.0f, 1.0f};
};

}  // namespace ZKSmartUnigine
