/*
 * Makes the draw and update managers together, registers this object and the update manager as
 * observers of the context, and takes them down with the update manager first, since its workers
 * must have ended before the rest goes.
 */
#include "core/db/project/CZKDBEngineSide.h"

#include "core/db/base/RuntimeInternals.h"
#include "core/db/project/CZKDBDrawMgr.h"
#include "core/db/project/CZKDBUpdateMgr.h"

namespace ZKSmartDB {

CZKDBEngineSide::~CZKDBEngineSide()
{
    ReleaseUpdateMgr();
    ReleaseDrawMgr();
}

void CZKDBEngineSide::SetContext(ZKSmartUnigine::IZKUNContext* context, ProjMgrInternal* owner)
{
    // While either manager exists the call is ignored, so releasing only the update manager does
    // not allow a new context.
    if (m_drawMgr || m_updateMgr)
        return;
    m_context = context;
    m_drawMgr = std::make_unique<CZKDBDrawMgr>(context, owner);
    m_updateMgr = std::make_unique<CZKDBUpdateMgr>();
    m_updateMgr->SetOwner(owner);
    if (context) {
        context->AddObserver(this);
        context->AddObserver(m_updateMgr.get());
    }
}

void CZKDBEngineSide::ReleaseUpdateMgr()
{
    // Its workers read the pointer (through the owner) until they have ended.
    if (m_updateMgr)
        m_updateMgr->StopWork();
    // The context keeps its observers; these go now.
    if (m_context) {
        m_context->RemoveObserver(this);
        if (m_updateMgr)
            m_context->RemoveObserver(m_updateMgr.get());
        m_context = nullptr;
    }
    m_updateMgr.reset();
}

void CZKDBEngineSide::ReleaseDrawMgr()
{
    m_drawMgr.reset();
}

void CZKDBEngineSide::OnContextDestroyed()
{
    // Cleared so that ReleaseUpdateMgr does not call RemoveObserver on a context that is gone.
    m_context = nullptr;
    if (m_drawMgr)
        m_drawMgr->DropContext();
}

}  // namespace ZKSmartDB
