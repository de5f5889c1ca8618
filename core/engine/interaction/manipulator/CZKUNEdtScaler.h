#pragma once

// The scale gizmo: three axis lines ending in cubes and, with all axes
// enabled, a triangle between their midpoints for uniform scaling. Dragging
// changes the object's scale factors along its own axes; it does not snap.
#include "core/engine/interaction/manipulator/CZKUNEditorManipulator.h"

namespace ZKSmartUnigine {

class CZKUNEdtScaler : public CZKUNEditorManipulator {
public:
    // Handle identifiers.
    enum { HandleX = 1, HandleY = 2, HandleZ = 3, HandleUniform = 10 };

    CZKUNEdtScaler();

    EZKUNVirObjType GetVirObjType() override { return ScaleGizmo; }
    void HandleInput() override { RunInputProtocol(); }
    void Render() override;
    void RefreshGeometry() override;

protected:
    void PickHandle(const dvec3& mouse) override;
    bool DragStep(const dvec3& mouse) override;

private:
    void DrawCube(const dvec3& centre, double halfEdge, const vec4& colour);
    void DrawLabel(int axis, double factor);

    dvec3 m_screenCentre;
    float m_worldScale = 0.0f;
    // Index 1-3 axis tips, 4-6 axis midpoints.
    dvec3 m_handlePoints[11];
    dvec3 m_currentScale;
    dvec3 m_startScale;
    dvec3 m_pressPoint;
};

}  // namespace ZKSmartUnigine
