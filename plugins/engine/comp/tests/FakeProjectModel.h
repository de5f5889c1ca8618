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

    QList<ZKSmartDB::IZKDBProj*> bimProjects;

private:
    ZKSmartDB::IZKDBProj* m_project;
};

}  // namespace CompTest
