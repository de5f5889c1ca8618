/*
 * Passes the drags of one engine gizmo on to a manipulator process. Attach sets the process and
 * places the gizmo where the process says; OnTransformChanged then forwards each drag step and
 * OnTransformFinished the end. m_firstChange tells the process which step opens a drag, and is set
 * again by Attach and after each drag.
 */
#include "plugins/biz/CEditorManipulator.h"

#include "core/engine/api/IZKUNContext.h"
#include "core/engine/api/IZKUNEngineMgr.h"
#include "core/engine/interaction/manipulator/IZKUNEditorManipulator.h"
#include "plugins/biz/ISceneManipulatorMgr.h"
#include "plugins/biz/SceneLookup.h"

namespace BIZHUB {

CEditorManipulator::CEditorManipulator(int kind) : m_kind(kind) {
    if (kind == ISceneManipulatorMgr::None) return;
    ZKSmartUnigine::IZKUNContext* context = FindEngineContext();
    if (!context) return;
    m_sceneManager = context->GetSceneManager();
    ZKSmartUnigine::IZKUNEngineMgr* engineMgr = context->GetEngineMgr();
    ZKSmartUnigine::IZKUNVirObj* object = engineMgr ? engineMgr->CreateVirObj(kind) : nullptr;
    m_gizmo = dynamic_cast<ZKSmartUnigine::IZKUNEditorManipulator*>(object);
    if (!m_gizmo) {
        // An object of another type is no use as a gizmo and goes back to the engine.
        if (object) engineMgr->DeleteVirObj(object);
        return;
    }
    m_gizmo->SetObserver(this);
    m_gizmo->SetVisible(false);
}

CEditorManipulator::~CEditorManipulator() {
    if (!m_gizmo) return;
    if (ZKSmartUnigine::IZKUNEngineMgr* engineMgr = FindEngineMgr()) engineMgr->DeleteVirObj(m_gizmo);
}

void CEditorManipulator::Attach(int kind, IManipulatorProcess* process, const std::set<std::wstring>& ids) {
    m_firstChange = true;
    if (!m_gizmo) return;
    m_process = process;
    const bool shown = kind == m_kind && !ids.empty();
    if (shown && process) m_gizmo->SetObjectTransform(process->GetTransform(ids));
    m_gizmo->SetVisible(shown);
}

void CEditorManipulator::RestartDrag() {
    m_gizmo->SetObjectTransform(m_gizmo->GetObjectTransform());
}

void CEditorManipulator::OnTransformChanged() {
    if (!m_sceneManager || !m_process || !m_gizmo) return;
    m_process->OnTransforming(m_firstChange, m_gizmo->GetDeltaTransform());
    // An incremental process gets the change since the last step, others the change since the drag
    // began: moves to 2 and then 5 units arrive as 2 and 3, or as 2 and 5.
    if (m_process->IsIncremental()) RestartDrag();
    m_firstChange = false;
}

void CEditorManipulator::OnTransformFinished() {
    if (m_sceneManager && m_gizmo && m_process) {
        m_process->OnTransformEnd(m_gizmo->GetDeltaTransform());
        RestartDrag();
    }
    m_firstChange = true;
}

}  // namespace BIZHUB
