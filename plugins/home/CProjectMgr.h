#pragma once

// The home page's projects as the cloud project service and the model
// database see them: states and their icons, download, upload, update and
// synchronisation of project families, local copies, creation with region
// and attributes, and the country and region lists of the region picker.
#include <QJsonArray>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <list>
#include <utility>

#include "framework/sdk/SDKProjectRecords.h"
#include "plugins/home/IMgrObj.h"
#include "plugins/home/ServerProjRecords.h"
#include "plugins/home/SProjectInfoData.h"

namespace ZKSmartDB {
class IZKDBProj;
class IZKDBProjMgr;
}  // namespace ZKSmartDB

namespace HalvoEditor {

class CProjectMgr : public QObject, public IMgrObj {
    Q_OBJECT
public:
    // Local projects live in appDir + "/data".
    explicit CProjectMgr(const QString& appDir);
    ~CProjectMgr() override;

    // Takes the database director's project manager and the organisation tree
    // of the SDK plug-in, and asks for the server project list in a task.
    void Init() override;
    // Frees the database director with everything loaded through it.
    void UnInit() override;

    // The SDK's list of the service's projects; false with its reason in error.
    bool LoadServerProjects(QString& error);
    // The request of LoadServerProjects, from any thread; the list is taken on
    // the window's thread with SetServerProjects.
    static bool FetchServerProjects(std::list<TServerProj>& projects, QString& error);
    void SetServerProjects(std::list<TServerProj> projects) { m_serverProjects = std::move(projects); }
    // The list of LoadServerProjects fetched in a task of the home page, which
    // replaces one still on its way; serverProjectsLoaded tells of its end.
    void ReloadServerProjects();
    const std::list<TServerProj>& GetServerProjects() const { return m_serverProjects; }
    const HalvoSDK::TOrgNode& GetOrgTree() const { return m_org; }
    // An organisation with an id, a name or a child.
    bool HasOrganisation() const;
    // Between Init and UnInit: the model database is there.
    bool IsOpen() const { return m_projMgr != nullptr; }
    const QString& GetDataDir() const { return m_dataDir; }

    // The open project, else its local copy; null when neither exists.
    ZKSmartDB::IZKDBProj* GetProj(const QString& guid);
    void CloseProject(const QString& guid);
    bool SaveChange();
    QString GetLastError() const;
    // Why the calling thread's last status request to the project service got
    // no answer; empty once one was answered. Kept per thread: the refresh's
    // task and the window's thread each read their own request's reason.
    QString LastServiceError() const { return ServiceError(); }
    bool NeedUpgrade(const QString& guid);
    // The server's type text ("BIM", "CIM"); empty when the request failed.
    QString GetProjType(const QString& guid);
    // States 0 (not on the server) to 5 (upload failed), see the icons.
    bool GetProjStatus(const QString& guid, int& status);
    int GetProjStatus(const QString& guid);
    // The projects whose server version decides the state with guid's own:
    // its related projects under an organisation, none without one.
    QSet<QString> StateRelatedProjects(const QString& guid);
    // GetProjStatus with the related projects found before: it opens no
    // project, so a worker thread may ask it.
    bool GetProjStatus(const QString& guid, const QSet<QString>& related, int& status);
    static QString StatusIcon(int status);
    bool GetUploadStatus(const QString& guid, int& status);
    int GetUploadStatus(const QString& guid);
    QString GetProjStatusIcon(const QString& guid);
    QString GetProjImagePath(const QString& guid) const;
    void GetRelProjGuids(const QString& guid, QSet<QString>& guids);
    void AddSdkLocalProject(ZKSmartDB::IZKDBProj* project);
    void RemoveSdkLocalProject(const QString& guid);
    // A copy of the server project whose id is guid (case-sensitive); empty when none.
    TServerProj FindServerProject(const QString& guid) const;

    // Download and local copies.
    bool DownLoadProject(const QString& guid);
    bool DownLoadBimProj(const QString& guid);
    bool downLoadProjRes(const QString& guid, const QString& relativePath, const QString& localPath);
    // Removes the local copy (also one that cannot be opened) and its registry entry.
    bool DeleteLocalProject(const QString& guid);

    // Upload, update and synchronisation.
    bool CanAppIdUpload(const QString& appId, QString& msg);
    bool UploadProject(const QString& guid, const bool& full);
    bool UpdateProject(const QString& guid);
    bool SyncProject(const QString& guid);

    // Creation, regions and attributes.
    ZKSmartDB::IZKDBProj* CreateProject(const SProjectInfoData& info);
    bool SetBelongsRegion(ZKSmartDB::IZKDBProj* project, const SProjectInfoData& info);
    bool GetBelongsRegion(ZKSmartDB::IZKDBProj* project, SProjectInfoData& info);
    void SetExtendedAttr(ZKSmartDB::IZKDBProj* project, const QMap<QString, QString>& attrs);
    void GetExtendedAttr(ZKSmartDB::IZKDBProj* project, QMap<QString, QString>& attrs);
    bool GetCountryList(QString& countryId);
    bool GetChildRegions(const QString& parentId, QJsonArray& regions);
    bool GetCompCodeMap(const QString& guid, QMap<QString, QString>& codes);

signals:
    // On the window's thread: the list came and is set, or it failed with its reason and the last list stays.
    void serverProjectsLoaded(bool loaded, QString reason);
    void beforeUpload(QString guid);
    void afterUpload(QString guid);

private:
    // The service's upload status text of the project; false, logged, when the request failed.
    bool ServerStatusText(const QString& guid, QString& text);
    bool SyncStep(const QString& guid);
    std::wstring DataDirW() const { return m_dataDir.toStdWString(); }

    QString m_dataDir;
    ZKSmartDB::IZKDBProjMgr* m_projMgr = nullptr;
    std::list<TServerProj> m_serverProjects;
    HalvoSDK::TOrgNode m_org;
    uint64_t m_listing = 0;  // the task of ReloadServerProjects, 0 when none runs

    static QString& ServiceError();
};

}  // namespace HalvoEditor
