/*
 * Asks the project manager for each query's status and gathers the answers by guid. A failed query
 * leaves its guid out; without a manager the task succeeds with an empty map.
 */
#include "plugins/home/CStateRefreshWorker.h"

#include <QVariantMap>

#include "plugins/home/CHomeApp.h"
#include "plugins/home/CProjectMgr.h"

namespace HalvoEditor {

QORA::TaskResult CStateRefreshWorker::Run(const std::vector<Query>& queries) {
    QVariantMap states;
    if (CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>()) {
        for (const Query& query : queries) {
            int status = 0;
            if (projects->GetProjStatus(query.guid, query.related, status)) states.insert(query.guid, status);
        }
    }
    return QORA::TaskResult::success(states);
}

}  // namespace HalvoEditor
