#include "plugins/home/CStateRefreshWorker.h"

#include "plugins/home/CHomeApp.h"
#include "plugins/home/CProjectMgr.h"

namespace HalvoEditor {

namespace {
constexpr int kStateRefresh = -1;
}

CStateRefreshWorker::CStateRefreshWorker(std::vector<Query> queries)
    : CAsyncWorker(kStateRefresh, QString()), m_queries(std::move(queries)) {}

void CStateRefreshWorker::run() {
    QVariantMap states;
    if (CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>()) {
        for (const Query& query : m_queries) {
            int status = 0;
            if (projects->GetProjStatus(query.guid, query.related, status)) states.insert(query.guid, status);
        }
    }
    emit sigStatesReady(states);
}

}  // namespace HalvoEditor
