#pragma once

// Told by a gizmo while and when a drag changes the manipulated transform. The
// calls carry nothing: the observer asks the gizmo for its transforms.
namespace ZKSmartUnigine {

class IZKUNEditorManipulatorObserver {
public:
    // In each frame in which a drag changed the object transform.
    virtual void OnTransformChanged() = 0;
    // In the frame in which a drag ends.
    virtual void OnTransformFinished() = 0;
    virtual ~IZKUNEditorManipulatorObserver() = default;
};

}  // namespace ZKSmartUnigine
