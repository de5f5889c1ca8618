#pragma once

// The project manager's side toward the engine: the context, set once, with
// the draw manager and the update manager made for it, and the watch that
// hears the context go first.
#include <memory>

#include "core/engine/api/IZKUNContext.h"

namespace ZKSmartDB {

class CZKDBDrawMgr;
class CZKDBUpdateMgr;
class ProjMgrInternal;

class CZKDBEngineSide : private ZKSmartUnigine::IZKUNContextObserver
{
public:
    CZKDBEngineSide() = default;
    ~CZKDBEngineSide() override;
    CZKDBEngineSide(const CZKDBEngineSide&) = delete;
    CZKDBEngineSide& operator=(const CZKDBEngineSide&) = delete;

    // The first call makes the managers for the context (which may be null)
    // on behalf of the owner; later calls change nothing.
    void SetContext(ZKSmartUnigine::IZKUNContext* context, ProjMgrInternal* owner);
    // Stops observing the context and deletes the update manager, whose jobs
    // still reach the owner's registries; the draw manager stays.
    void ReleaseUpdateMgr();
    void ReleaseDrawMgr();

    CZKDBDrawMgr* GetDrawMgr() const { return m_drawMgr.get(); }
    CZKDBUpdateMgr* GetUpdateMgr() const { return m_updateMgr.get(); }

private:
    // The context forgets its observers as it goes; from here on nothing reaches the engine.
    void OnContextDestroyed() override;

    ZKSmartUnigine::IZKUNContext* m_context = nullptr;
    std::unique_ptr<CZKDBDrawMgr> m_drawMgr;
    std::unique_ptr<CZKDBUpdateMgr> m_updateMgr;
};

}  // namespace ZKSmartDB
