#pragma once

// A project model over one database project, for the component side's tests.
#include <QList>

#include "plugins/engine/api/IServerProjectModel.h"

namespace CompTest {

class FakeProjectModel : public QORA::UNIGINE::IServerProjectModel {
public:
    explicit FakeProjectModel(ZKSmartDB::IZKDBProj* project) : m_project(project) {}

    ZKSmartDB::IZKDBProj* GetProject() override { return m_project; }
    void GetBimProjects(QList<ZKSmartDB::IZKDBProj*>& out) override { out.append(bimProjects); }
    void GetBimBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box) override;
    QString GetGuid() override;
    QString GetType() override;
    QString GetName() override;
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
    void SetValue(const std::wstring&, const QString&) override {}
    QString GetValue(const std::wstring&) override { return {}; }
    void ReloadComponents() override {}

    QList<ZKSmartDB::IZKDBProj*> bimProjects;

private:
    ZKSmartDB::IZKDBProj* m_project;
};

}  // namespace CompTest
