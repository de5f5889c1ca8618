/*
 * Downloads a project through the database's project store and reports the outcome as a task
 * result. DownLoadProj opens the project to learn its type, then hands a BIM project to
 * DownLoadBimProj and downloads any other directly. The store's last error becomes the reason of a
 * failure.
 */
#include "plugins/editor/core/CDownLoadProjWorker.h"

#include <QCoreApplication>
#include <QDebug>

#include <map>

#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"
#include "plugins/editor/comptree/DbGuids.h"

namespace Terrix {

namespace {

ZKSmartDB::IZKDBProjMgr* Store() {
    return ZKSmartDB::GetIDBDirector()->GetProjMgr();
}

// The step name goes only to the log; the task result carries the reason alone.
QORA::TaskResult Failed(const QString& projGuid, const char* step, const QString& reason) {
    qDebug() << "CDownLoadProjWorker::downLoadProj" << step << "failed proj :" << projGuid << " error:" << reason;
    return QORA::TaskResult::failure(reason);
}

}  // namespace

QORA::TaskResult CDownLoadProjWorker::DownLoadProj(const QString& projGuid, QORA::TaskControl& control) {
    const std::wstring root = (QCoreApplication::applicationDirPath() + QStringLiteral("/data")).toStdWString();
    ZKSmartDB::IZKDBProjMgr* store = Store();
    if (!store) return Failed(projGuid, "open", QStringLiteral("no project store"));
    ZKSmartDB::IZKDBProj* project = store->OpenProj(DbGuid(projGuid), L"");
    if (!project) return Failed(projGuid, "open", QString::fromStdWString(store->GetLastError()));
    const bool ok = project->GetType() == L"BIM" ? DownLoadBimProj(projGuid, root, control)
                                                 : store->DownloadProj(DbGuid(projGuid), root);
    if (!ok) return Failed(projGuid, "downloadProj", QString::fromStdWString(store->GetLastError()));
    return QORA::TaskResult::success();
}

bool CDownLoadProjWorker::DownLoadBimProj(const QString& projGuid, const std::wstring& rootDir,
                                          QORA::TaskControl& control) {
    ZKSmartDB::IZKDBProjMgr* store = Store();
    std::map<std::wstring, std::wstring> types;
    if (!store || !store->GetAssignProjTypeMap(DbGuid(projGuid), rootDir, types)) {
        qDebug() << "DownLoadBimProj GetAllAssignProj falied " << projGuid;
        return false;
    }
    const int total = int(types.size());
    int done = 0;
    for (const auto& [id, type] : types) {
        // Checked before each entry, so a download already running is finished first. A cancel
        // returns false like a failed download, and DownLoadProj turns both into a failure result.
        if (control.isCancelled()) return false;
        const QString text = QString::fromStdWString(id);
        if (type == L"MODEL" && !store->DownloadProj(DbGuid(text), rootDir)) {
            qDebug() << "downLoad vxm proj falied " << text;
            return false;
        }
        if (type == L"3DTILES") store->OpenProj(DbGuid(text), rootDir);
        // Entries of every type count. With three entries the integer division gives 33, 66 and
        // 100; with none the loop is skipped, so total is never a zero divisor.
        control.setProgress(++done * 100 / total);
    }
    return true;
}

}  // namespace Terrix
