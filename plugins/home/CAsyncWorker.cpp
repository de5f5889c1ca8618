#include "plugins/home/CAsyncWorker.h"

#include <QMutex>
#include <QSet>

#include "plugins/home/CHomeApp.h"
#include "plugins/home/CProjectMgr.h"

namespace HalvoEditor {

namespace {

QMutex& WorkersMutex() {
    static QMutex mutex;
    return mutex;
}

QSet<CAsyncWorker*>& Workers() {
    static QSet<CAsyncWorker*> workers;
    return workers;
}

}  // namespace

CAsyncWorker::CAsyncWorker(int mode, const QString& guid, QObject* parent)
    : QThread(parent), m_mode(mode), m_guid(guid) {
    QMutexLocker lock(&WorkersMutex());
    Workers().insert(this);
}

CAsyncWorker::~CAsyncWorker() {
    {
        QMutexLocker lock(&WorkersMutex());
        Workers().remove(this);
    }
    wait();
}

void CAsyncWorker::WaitForAll() {
    QMutexLocker lock(&WorkersMutex());
    for (CAsyncWorker* worker : Workers()) worker->wait();
}

void CAsyncWorker::run() {
    CProjectMgr* projects = CHomeApp::GetInstance().GetMgr<CProjectMgr>();
    bool ret = false;
    if (projects) {
        switch (m_mode) {
        case DownLoad:
            ret = projects->DownLoadProject(m_guid);
            break;
        case UploadIncremental:
        case UploadFull:
            ret = projects->UploadProject(m_guid, m_mode == UploadFull);
            break;
        case Update:
            ret = projects->UpdateProject(m_guid);
            break;
        case Sync:
            ret = projects->SyncProject(m_guid);
            break;
        default:
            break;
        }
    }
    emit singSyncFinish(m_guid, ret, ret || !projects ? QString() : projects->GetLastError());
}

}  // namespace HalvoEditor
