/*
 * Stands in for the project side so that component code can run over real database projects. The
 * manager hands out models by GUID from its map, and can open a project and add its model when
 * asked to. A model passes on its database project and the BIM projects listed in it, which is
 * where component loading gets its data. Tests fill the public fields directly, and must do so
 * before the load that reads them. The remaining overrides return fixed, empty or failing answers
 * just to complete the interfaces.
 */
#pragma once

// A project model over one database project and a project manager of such
// records, for the component side's tests and benchmarks.
#include <QList>

#include <QMap>
#include <QSharedPointer>

#include <string>

#include "framework/kernel/IMgrObject.h"
#include "plugins/engine/api/IServerProjectModel.h"
#include "plugins/engine/api/IUnigineProjectMgr.h"

namespace CompTest {

// The project may be null: the text getters then return an empty string, and GetProject returns
// the null itself.
class FakeProjectModel : public QORA::UNIGINE::IServerProjectModel {
public:
    // The pointer is kept but not deleted here, so the project has to outlive the model.
    explicit FakeProjectModel(ZKSmartDB::IZKDBProj* project) : m_project(project) {}

    // Hands out the same pointer on every call, with no transfer of ownership.
    ZKSmartDB::IZKDBProj* GetProject() override { return m_project; }
    // Appends to the caller's list, so entries already there stay and a second call repeats the
    // projects.
    void GetBimProjects(QList<ZKSmartDB::IZKDBProj*>& out) override { out.append(bimProjects); }
    void GetBimBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) override;
    QString GetGuid() override;
    QString GetType() override;
    QString GetName() override;
    // Callers get null here and have to manage without property information.
    QORA::UNIGINE::INWPropertyInfo* GetPropertyInfo() override { return nullptr; }

    // What the component side does not use.
    bool Init(const QString&) override { return false; }
    void AsyncInitComponentInformation() override {}
    void Unload() override {}
    void NotifyLoaded() override {}
    bool IsLoading() override { return false; }
    ZKSmartDB::IZKDBProj* LoadBimProject(const QString&) override { return nullptr; }
    ZKSmartDB::IZKDBBimMgr* GetBimMgrFor(const QString&) override { return nullptr; }
    void GetBimProjectGuids(std::vector<std::wstring>&) override {}
    void ShowInScene() override {}
    void HideInScene() override {}
    bool SaveChange() override { return false; }
    bool GetTileCenter(const QString&, CZKIMPosition&) override { return false; }
    bool Get3DTilesCenter(const QString&, CZKIMPosition&) override { return false; }
    bool GetI3sCenter(const QString&, CZKIMPosition&) override { return false; }
    bool CenterTileProvider(const QString&) override { return false; }
    bool Center3DTilesProvider(const QString&) override { return false; }
    bool CenterI3sProvider(const QString&) override { return false; }
    QORA::UNIGINE::ICompVisibleMgr* GetCompVisibleMgr() override { return nullptr; }
    // Values live only in this object's map and are not written to the database project. A key
    // that was never set reads as a null QString.
    void SetValue(const std::wstring& key, const QString& value) override { values[key] = value; }
    QString GetValue(const std::wstring& key) override { return values.value(key); }
    void ReloadComponents() override {}

    // Filled by the test, in the order in which the projects are to be handed out. The pointers
    // are not deleted here.
    QList<ZKSmartDB::IZKDBProj*> bimProjects;
    QMap<std::wstring, QString> values;

private:
    ZKSmartDB::IZKDBProj* m_project;
};

// The records of the opened projects, by GUID text.
class FakeUnigineProjectMgr : public QORA::IMgrObject, public QORA::UNIGINE::IUnigineProjectMgr {
public:
    // Uses the shared name constant, so code that looks the manager up by that constant can find
    // this one in place of the real one.
    QString GetName() const override { return QString::fromLatin1(QORA::UNIGINE::kProjectMgrName); }
    // Sets out to the stored record, or to null when there is none, so callers must check it. Only
    // a call with open set can add a record.
    void GetProjectRecord(QSharedPointer<QORA::UNIGINE::IServerProjectModel>& out, const QString& guid,
                          bool open) override;

    // What the component side does not use.
    bool CreateProject(const QORA::UNIGINE::SProjectCreateInfo&, const QString&) override { return false; }
    bool CloseProject(const QString&, bool) override { return false; }
    bool LoadProjects(const QStringList&) override { return false; }
    bool CloseProjects(const QStringList&) override { return false; }
    bool ClearProject(const QString&) override { return false; }
    bool ImportEngineScene(const QString&, const QString&) override { return false; }
    QString ImportFbxModel(const QString&, const QString&, const QString&) override { return {}; }
    void GetFbxModelGuids(const QString&, const QString&, QStringList&) override {}
    bool ImportZkgModel(const QString&, const QString&) override { return false; }
    bool AddModel(const QString&, const QString&, const QString&) override { return false; }
    bool ReplaceModel(const QString&, const QString&, const QString&, const QString&) override { return false; }
    ZKSmartDB::IZKDBProj* LoadModel(const QString&, const QString&) override { return nullptr; }
    // Only notes the call and leaves the records alone. Project "p" with model "m" is noted as
    // "p/m", in call order and with repeats kept.
    void RemoveModel(const QString& projGuid, const QString& modelGuid) override {
        removedModels << projGuid + "/" + modelGuid;
    }
    bool HasDwgModel(const QString&) override { return false; }
    bool DownloadProject(const QStringList&, const QString&, bool, bool) override { return false; }
    void OpenProjects(const QStringList&, const QString&, bool) override {}
    bool LoginByToken(const QString&, const QString&) override { return false; }
    bool GetAllProjects(QList<QSharedPointer<QORA::UNIGINE::IServerProjectModel>>&) override { return false; }
    bool GetProjectGuids(QStringList&) override { return false; }
    void GetMainProjects(QStringList&) override {}
    bool GetLoadedGuids(QVector<QString>&) override { return false; }
    QHash<QString, QString> GetProjectMap() override { return {}; }
    void SetProjMgrSwitch(bool) override {}
    void AddProjectObserver(QORA::UNIGINE::IProjectObserver*) override {}
    void RemoveProjectObserver(QORA::UNIGINE::IProjectObserver*) override {}
    // Returns the public flag, which a test sets by hand, as the download call here does nothing.
    bool GetBimMode() override { return bimMode; }
    QString LastError() const override { return QString(); }

    // Keys are matched exactly as text, so a GUID in another letter case is a different entry. The
    // shared pointers keep a model alive for its holders even after its record is taken out.
    QMap<QString, QSharedPointer<FakeProjectModel>> records;
    // The flag of the last download.
    bool bimMode = false;
    // "project/model" for each RemoveModel call.
    QStringList removedModels;
    // Opens projects asked for with open, like the real manager.
    ZKSmartDB::IZKDBProjMgr* dbMgr = nullptr;
    // Handed to the database manager with every open. It matters only when dbMgr is set, since
    // without that no project is opened.
    std::wstring rootDir;
};

}  // namespace CompTest
