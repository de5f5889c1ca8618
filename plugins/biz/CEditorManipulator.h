#pragma once

#include <set>
#include <string>

#include "core/engine/interaction/manipulator/IZKUNEditorManipulatorObserver.h"

namespace ZKSmartUnigine {
class IZKUNEditorManipulator;
class IZKUNSceneManager;
}  // namespace ZKSmartUnigine

namespace BIZHUB {

class IManipulatorProcess;

// One engine gizmo of one kind; forwards its drags to the process it is
// attached to. The entry of kind 9999 has no gizmo.
class CEditorManipulator : public ZKSmartUnigine::IZKUNEditorManipulatorObserver {
public:
    explicit CEditorManipulator(int kind);
    // The gizmo is deleted from the engine.
    ~CEditorManipulator() override;

    int GetKind() const { return m_kind; }
    ZKSmartUnigine::IZKUNEditorManipulator* GetGizmo() const { return m_gizmo; }
    // Shows the gizmo on ids when the kind is its own and ids is not empty, hides it otherwise.
    void Attach(int kind, IManipulatorProcess* process, const std::set<std::wstring>& ids);

    void OnTransformChanged() override;
    void OnTransformFinished() override;

private:
    // The drag start moves to the present transform.
    void RestartDrag();

    ZKSmartUnigine::IZKUNEditorManipulator* m_gizmo = nullptr;
    int m_kind;
    ZKSmartUnigine::IZKUNSceneManager* m_sceneManager = nullptr;
    IManipulatorProcess* m_process = nullptr;
    bool m_firstChange = true;
};

}  // namespace BIZHUB
