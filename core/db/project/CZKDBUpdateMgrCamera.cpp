// The update manager's camera workers: the selection of the assemblies to
// build from the view, and the camera pass of the streaming providers.
#include "core/db/project/CZKDBUpdateMgr.h"

#include "core/db/model/CZKDBAss.h"
#include "core/engine/api/IZKUNEngineMgr.h"

namespace ZKSmartDB {

bool CZKDBUpdateMgr::PopCamera(CameraWorker worker, ZKSmartPyramid::SZKTLCamera& camera)
{
    std::optional<ZKSmartPyramid::SZKTLCamera>& slot = m_cameras[int(worker)];
    std::unique_lock<std::mutex> lock(m_cameraMutex);
    m_cameraSignal.wait(lock, [this, &slot] { return m_stop || slot.has_value(); });
    if (m_stop)
        return false;
    camera = *slot;
    slot.reset();
    return true;
}

void CZKDBUpdateMgr::selectionWork()
{
    ZKSmartPyramid::SZKTLCamera camera;
    while (PopCamera(CameraWorker::selection, camera))
        SelectForView(camera, ZKSmartTool::SZKTLFrustum::FromCamera(camera));
}

void CZKDBUpdateMgr::SelectForView(const ZKSmartPyramid::SZKTLCamera& camera,
                                   const ZKSmartTool::SZKTLFrustum& frustum)
{
    std::lock_guard<std::mutex> lock(m_mainMutex);
    m_pool.ClearPending();
    std::vector<CZKDBAss*> visible;
    m_borderIndex.QueryFrustum(frustum, camera.position, visible);
    m_selected.clear();
    m_selected.insert(visible.begin(), visible.end());
    for (CZKDBAss* ass : m_unconditional) {
        m_selected.insert(ass);
        m_pool.AddNode(new CZKDBAssRebuild(ass, this));
    }
    for (CZKDBAss* ass : visible)
        m_pool.AddNode(new CZKDBAssRebuild(ass, this));
}

void CZKDBUpdateMgr::providerWork()
{
    ZKSmartPyramid::SZKTLCamera camera;
    while (PopCamera(CameraWorker::providers, camera)) {
        const ZKSmartTool::SZKTLFrustum frustum = ZKSmartTool::SZKTLFrustum::FromCamera(camera);
        double width = 0.0;
        double height = 0.0;
        ZKSmartUnigine::IZKUNContext* engine = context();
        if (ZKSmartUnigine::IZKUNEngineMgr* mgr = engine ? engine->GetEngineMgr() : nullptr)
            mgr->GetViewSize(width, height);
        std::lock_guard<std::mutex> lock(m_providerMutex);
        bool loading = false;
        for (CZKDBAss* ass : m_providers) {
            ass->GetMod()->OnCamera(camera, frustum, width, height);
            loading = ass->GetMod()->IsLoading() || loading;
        }
        // The state first: a reader that sees the new count sees this pass's state or a later one.
        m_providersLoading.store(loading);
        m_providerPasses.fetch_add(1);
    }
}

CZKDBUpdateMgr::SProviderPasses CZKDBUpdateMgr::GetProviderPasses()
{
    SProviderPasses passes;
    passes.done = m_providerPasses.load();
    std::lock_guard<std::mutex> lock(m_providerMutex);
    passes.loading = m_providersLoading.load() || !m_starting.empty();
    return passes;
}

}  // namespace ZKSmartDB
