/*
 * Runs one project operation to its end on the calling thread and turns its outcome into a task
 * result.
 */
#include "plugins/home/CAsyncWorker.h"

#include "plugins/home/CHomeApp.h"
#include "plugins/home/CProjectMgr.h"

namespace HalvoEditor {

namespace {

bool RunMode(CProjectMgr& projects, int mode, const QString& guid) {
    switch (mode) {
    case CAsyncWorker::DownLoad:
        return projects.DownLoadProject(guid);
    case CAsyncWorker::UploadIncremental:
    case CAsyncWorker::UploadFull:
        // Both upload modes share one call; the flag is true only for UploadFull.
        return projects.UploadProject(guid, mode == CAsyncWorker::UploadFull);
    case CAsyncWorker::Update:
        return projects.UpdateProject(guid);
    case CAsyncWorker::Sync:
        return projects.SyncProject(guid);
    default:
        return false;
    }
}

}  // namespace

QORA::TaskResult CAsyncWorker::Run(int mode, const QString& guid) {
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    // Without a project manager there is no error text to fetch, so the reason is empty.
    if (!projects) return QORA::TaskResult::failure(QString());
    if (RunMode(*projects, mode, guid)) return QORA::TaskResult::success();
    return QORA::TaskResult::failure(projects->GetLastError());
}

}  // namespace HalvoEditor
