#pragma once

#include <QEnableSharedFromThis>
#include <QMap>
#include <QString>

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/format/SZKFTGuid.h"
#include "plugins/engine/api/IServerProjectModel.h"
#include "plugins/engine/comp/CNWPropertyInfo.h"
#include "plugins/engine/project/CNWCompVisibleMgr.h"

namespace ZKSmartDB {
class CZKDBMod;
class IZKDBProjMgr;
}  // namespace ZKSmartDB

namespace QORA {
namespace UNIGINE {

class ICompMgr;
class IUnigineProjectMgr;

// One opened project of the model database. Made and held by the project
// manager through a shared pointer; its component load runs on a thread of
// the framework's thread controller and holds the model until it returns.
class CServerProjectModel : public IServerProjectModel, public QEnableSharedFromThis<CServerProjectModel> {
public:
    CServerProjectModel();
    ~CServerProjectModel() override;

    bool Init(const QString& guid) override;
    void AsyncInitComponentInformation() override;
    // The running load is asked to stop, not waited for.
    void Unload() override;
    void NotifyLoaded() override;
    bool IsLoading() override;
    // The open project of the model database with the model's GUID; null
    // while it is closed (a removed BIM-mode component closes its BIM project,
    // a new database project manager closes all). The model holds no pointer
    // to it, so a project closed elsewhere never dangles here.
    ZKSmartDB::IZKDBProj* GetProject() override;
    void GetBimProjects(QList<ZKSmartDB::IZKDBProj*>& out) override;
    void GetBimBox(CZKIMBoundingBox& box) override;
    ZKSmartDB::IZKDBProj* LoadBimProject(const QString& guid) override;
    ZKSmartDB::IZKDBBimMgr* GetBimMgrFor(const QString& guid) override;
    void GetBimProjectGuids(std::vector<std::wstring>& out) override;
    QString GetGuid() override;
    QString GetType() override;
    QString GetName() override;
    void ShowInScene() override;
    void HideInScene() override;
    bool SaveChange() override;
    bool GetTileCenter(const QString& compGuid, CZKIMPosition& out) override;
    bool Get3DTilesCenter(const QString& compGuid, CZKIMPosition& out) override;
    bool GetI3sCenter(const QString& compGuid, CZKIMPosition& out) override;
    bool CenterTileProvider(const QString& compGuid) override;
    bool Center3DTilesProvider(const QString& compGuid) override;
    bool CenterI3sProvider(const QString& compGuid) override;
    INWPropertyInfo* GetPropertyInfo() override { return &m_propertyInfo; }
    ICompVisibleMgr* GetCompVisibleMgr() override { return &m_visibleMgr; }
    void SetValue(const std::wstring& key, const QString& value) override;
    QString GetValue(const std::wstring& key) override;
    void ReloadComponents() override;

    // Asks a running load to stop and waits until it has returned; its
    // completion does not run. For shutting down.
    void StopLoading();

private:
    bool IsCancelled();
    void DownloadModelStores(ZKSmartDB::IZKDBProj& project);
    // The work of the loading thread; false when it was cancelled.
    bool LoadComponents(IUnigineProjectMgr* projectMgr, ICompMgr* compMgr);
    // The scene object of the component's first assembly.
    ZKSmartDB::CZKDBMod* ProviderOf(const QString& compGuid);

    uint64_t m_jobId = 0;
    // Set by Init; kept as text too, as a load's completion may run after the project is closed.
    ZKSmartFormat::SZKFTGuid m_projectGuid;
    bool m_held = false;
    CNWPropertyInfo m_propertyInfo;
    QString m_guid;
    QMap<std::wstring, QString> m_values;
    CNWCompVisibleMgr m_visibleMgr;
    bool m_loading = true;
    std::mutex m_cancelMutex;
    bool m_cancel = false;
    // The work id of the last load started, kept until it completes.
    uint64_t m_workId = 0;
};

}  // namespace UNIGINE
}  // namespace QORA
