// The update manager's camera workers: the selection of the assemblies to
// build from the view, and the camera pass of the streaming providers.
#include "core/db/project/CZKDBUpdateMgr.h"

#include "core/db/model/CZKDBAss.h"
#include "core/engine/api/IZKUNEngineMgr.h"

namespace ZKSmartDB {

bool CZKDBUpdateMgr::PopCamera(CameraWorker worker, ZKSmartPyramid::SZKTLCamera& camera)
{
    return m_cameras.Take(std::size_t(worker), camera);
}

void CZKDBUpdateMgr::selectionWork()
{
    ZKSmartPyramid::SZKTLCamera camera;
    // PopCamera blocks until a newer camera state arrives. Its false return at shutdown is the
    // only way out of this loop, so StopWork can join the thread.
    while (PopCamera(CameraWorker::selection, camera))
        SelectForView(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera));
}

void CZKDBUpdateMgr::SelectForView(const ZKSmartPyramid::SZKTLCamera& camera,
                                   const ZKSmartTool::SZKTLFrustum& frustum)
{
    // The main lock covers the choice and the queuing together, so the waiting set cannot change
    // between them. The pool takes its own lock inside, which is the permitted order.
    std::lock_guard<std::mutex> lock(m_mainMutex);
    // Pending jobs were ordered for an earlier view. They are dropped first so that the new choice
    // sets the order.
    m_pool.ClearPending();
    for (CZKDBAss* ass : m_waiting.Choose(frustum, camera.position))
        m_pool.AddNode(new CZKDBAssRebuild(ass, this));
}

void CZKDBUpdateMgr::providerWork()
{
    ZKSmartPyramid::SZKTLCamera camera;
    while (PopCamera(CameraWorker::providers, camera)) {
        const ZKSmartTool::SZKTLFrustum frustum = ZKSmartTool::SZKTLFrustum::FromCamera(camera);
        // Without an engine manager both stay 0, and the providers still get their pass.
        double width = 0.0;
        double height = 0.0;
        ZKSmartUnigine::IZKUNContext* engine = context();
        if (ZKSmartUnigine::IZKUNEngineMgr* mgr = engine ? engine->GetEngineMgr() : nullptr)
            mgr->GetViewSize(width, height);
        m_providers.Pass([&](CZKDBAss* ass) {
            // The camera goes in before the loading state is asked, so loading started by this
            // very camera counts in the pass.
            ass->GetMod()->OnCamera(camera, frustum, width, height);
            return ass->GetMod()->IsLoading();
        });
    }
}

CZKDBUpdateMgr::SProviderPasses CZKDBUpdateMgr::GetProviderPasses()
{
    return m_providers.Passes();
}

}  // namespace ZKSmartDB
