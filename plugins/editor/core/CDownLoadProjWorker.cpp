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

}  // namespace

void CDownLoadProjWorker::downLoadProj(const QString& projGuid) {
    const std::wstring root = (QCoreApplication::applicationDirPath() + QStringLiteral("/data")).toStdWString();
    ZKSmartDB::IZKDBProjMgr* store = Store();
    ZKSmartDB::IZKDBProj* project = store ? store->OpenProj(DbGuid(projGuid), L"") : nullptr;
    // A project that cannot be opened is reported too, so that the queue goes on.
    if (!project) {
        const QString error = store ? QString::fromStdWString(store->GetLastError()) : QStringLiteral("no project store");
        qDebug() << "CDownLoadProjWorker::downLoadProj open failed proj :" << projGuid << " error:" << error;
        emit sigDownLoadProj(projGuid, false, error);
        return;
    }
    m_busy = true;
    const bool ok = project->GetType() == L"BIM" ? DownLoadBimProj(projGuid, root)
                                                 : store->DownloadProj(DbGuid(projGuid), root);
    QString errorString;
    if (!ok) {
        errorString = QString::fromStdWString(store->GetLastError());
        qDebug() << "CDownLoadProjWorker::downLoadProj downloadProj failed proj :" << projGuid
                 << " error:" << errorString;
    }
    m_busy = false;
    emit sigDownLoadProj(projGuid, ok, errorString);
}

bool CDownLoadProjWorker::DownLoadBimProj(const QString& projGuid, const std::wstring& rootDir) {
    ZKSmartDB::IZKDBProjMgr* store = Store();
    std::map<std::wstring, std::wstring> types;
    if (!store || !store->GetAssignProjTypeMap(DbGuid(projGuid), rootDir, types)) {
        qDebug() << "DownLoadBimProj GetAllAssignProj falied " << projGuid;
        return false;
    }
    const int total = int(types.size());
    int done = 0;
    for (const auto& [id, type] : types) {
        const QString text = QString::fromStdWString(id);
        if (type == L"MODEL" && !store->DownloadProj(DbGuid(text), rootDir)) {
            qDebug() << "downLoad vxm proj falied " << text;
            return false;
        }
        if (type == L"3DTILES") store->OpenProj(DbGuid(text), rootDir);
        emit sigDownLoadProgress(projGuid, ++done, total);
    }
    return true;
}

}  // namespace Terrix
