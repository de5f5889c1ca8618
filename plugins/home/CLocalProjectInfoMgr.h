#pragma once

// The local project registry: which projects of the model database's data
// folder the home page lists, kept in "ProjectConfig.json" beside the program.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <list>

#include "framework/sdk/SDKProjectRecords.h"
#include "plugins/home/IMgrObj.h"

namespace HalvoSDK {
class IProjectInfoMgr;
}

namespace HalvoEditor {

class CLocalProjectInfoMgr : public IMgrObj {
public:
    // appDir holds the file and the "data" folder; sdk (not owned, may be
    // null) filters the records by enterprise and fills added ones.
    CLocalProjectInfoMgr(const QString& appDir, HalvoSDK::IProjectInfoMgr* sdk);

    // Reads the file and lists its projects; a damaged file is moved aside
    // and the registry rebuilt from the project folders of the data folder.
    void Init() override;
    void UnInit() override;

    void AddLocalProject(const QString& guid);
    void RemoveLocalProject(const QString& guid);
    bool IsLocalProject(const QString& guid) const;
    QStringList GetSubProjGuids(const QString& guid) const;
    std::list<HalvoSDK::TLocalProjInfo> GetLocalProjects() const { return m_records; }
    const QStringList& GetLocalGuids() const { return m_guids; }
    void Save();
    void LoadRecords();

    // Where the damaged file of the last Init went; empty when none was.
    const QString& DamagedFileKeptAt() const { return m_damagedAt; }

private:
    void RebuildFromProjectFolders();
    // The entry of a project folder's project found without a registry.
    QJsonObject RebuiltEntry(const QString& guid) const;

    QString m_configPath;
    QString m_dataDir;
    HalvoSDK::IProjectInfoMgr* m_sdk;
    QJsonArray m_entries;
    std::list<HalvoSDK::TLocalProjInfo> m_records;
    QStringList m_guids;
    QString m_damagedAt;
};

}  // namespace HalvoEditor
