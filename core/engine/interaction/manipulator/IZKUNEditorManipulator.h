#pragma once

// A gizmo that changes the transform of a selected object with the mouse:
// kinds 0 move, 1 rotate and 2 scale of the virtual objects.
#include <cstdint>

#include "core/engine/interaction/manipulator/IZKUNEditorManipulatorObserver.h"
#include "core/engine/interaction/virobj/IZKUNVirObj.h"
#include "platform/geomodel/CZKIMTransf.h"
#include "platform/zkg/SZKLGZkgAttr.h"

namespace ZKSmartUnigine {

class IZKUNEditorManipulator : public IZKUNVirObj {
public:
    using CZKIMTransf = ZKIM::GeometryPrimitiveResource::CZKIMTransf;
    using SZKLGZkgClr = ZKSmartZkg::SZKLGZkgClr;

    // Per-frame mouse handling, drawing, and the handle points from the
    // current object transform and camera.
    virtual void HandleInput() = 0;
    virtual void Render() = 0;
    virtual void RefreshGeometry() = 0;

    // The observer is borrowed, not owned.
    virtual void SetObserver(IZKUNEditorManipulatorObserver* observer) = 0;
    virtual void RemoveObserver() = 0;
    // The gizmo frame: handle directions and the snapping lattice (origin at its translation).
    virtual void SetBasis(const CZKIMTransf& basis) = 0;
    virtual CZKIMTransf GetBasis() = 0;
    // Sets the manipulated transform and the reference the delta is measured from.
    virtual void SetObjectTransform(const CZKIMTransf& transform) = 0;
    virtual CZKIMTransf GetObjectTransform() = 0;
    // Object transform x inverse(reference): delta x reference = current.
    virtual CZKIMTransf GetDeltaTransform() = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    // A handle is under the mouse or being dragged.
    virtual bool IsActive() = 0;
    // Bits 1 X, 2 Y, 4 Z.
    virtual void SetAxisMask(std::uint32_t mask) = 0;
    virtual std::uint32_t GetAxisMask() = 0;
    // On-screen length of the main handles in GUI pixels.
    virtual void SetSize(int pixels) = 0;
    virtual int GetSize() = 0;
    // Snapping step: world units (move), degrees (rotate); scaling does not snap.
    virtual void SetStep(float step) = 0;
    virtual float GetStep() = 0;
    // Tint of the built-in handle colours.
    virtual void SetColor(const SZKLGZkgClr& colour) = 0;
    virtual SZKLGZkgClr GetColor() = 0;
};

}  // namespace ZKSmartUnigine
