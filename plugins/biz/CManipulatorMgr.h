/*
 * Declares the manager that ties the selection, the chosen gizmo kind and the process handling the
 * drags together. It listens to the selector and the component manager, and callers steer it
 * through the scene manipulator interface.
 */
#pragma once

#include <forward_list>
#include <memory>

#include "plugins/biz/ISceneManipulatorMgr.h"
#include "plugins/biz/ISceneSelector.h"
#include "plugins/engine/api/ICompObserver.h"

namespace BIZHUB {

class CEditorManipulator;

// Shows the gizmo of the chosen kind on the selection and passes its drags
// to the current process (the component transforms by default).
class CManipulatorMgr : public ISceneManipulatorMgr, public ISelectObserver, public QORA::UNIGINE::ICompObserver {
public:
    CManipulatorMgr();
    // Defined in the .cpp, where CEditorManipulator is complete, as destroying the unique_ptr
    // entries requires.
    ~CManipulatorMgr() override;

    void SetProcess(IManipulatorProcess* process, bool keep) override;
    void Refresh() override;
    IManipulatorProcess* GetDefaultProcess() override;
    bool IsManipulating() override;
    void SetManipulatorType(int kind) override;
    void UpdateManipulators(const std::set<std::wstring>& ids) override;
    void SyncFromProcess() override;
    void SetAxisMask(int mask) override;
    void SetVisible(bool visible) override;

    void OnSelectionChanged(const std::set<std::wstring>& ids) override;
    void OnCompsTransfApplied(const QStringList& guids) override;

private:
    int m_kind = None;
    // 9999, 2, 1, 0.
    std::forward_list<std::unique_ptr<CEditorManipulator>> m_entries;
    // Not owned: a process passed to SetProcess has to live until another replaces it.
    IManipulatorProcess* m_process = nullptr;
    std::unique_ptr<IManipulatorProcess> m_defaultProcess;
    bool m_keepProcess = false;
    // Set once the component observer is registered, so the destructor removes only what was
    // added.
    bool m_observing = false;
};

}  // namespace BIZHUB
