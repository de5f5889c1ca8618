#include "plugins/engine/comp/tests/FakeProjectModel.h"

namespace CompTest {

void FakeProjectModel::GetBimBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box)
{
    for (ZKSmartDB::IZKDBProj* bim : bimProjects) {
        ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox bimBox;
        if (bim->GetBimResBox(bimBox)) box.AddBox(bimBox);
    }
}

QString FakeProjectModel::GetGuid()
{
    return m_project ? QString::fromStdWString(m_project->GetGuid().GetText()) : QString();
}

QString FakeProjectModel::GetType()
{
    return m_project ? QString::fromStdWString(m_project->GetType()) : QString();
}

QString FakeProjectModel::GetName()
{
    return m_project ? QString::fromStdWString(m_project->GetName()) : QString();
}

}  // namespace CompTest
