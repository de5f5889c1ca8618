/*
 * Answers the model's text queries from its database project, joins the boxes of its BIM projects,
 * and opens missing project records on demand.
 */
#include "plugins/engine/comp/tests/FakeProjectModel.h"

#include "core/db/base/IZKDBProjMgr.h"
#include "plugins/engine/comp/CompGuids.h"

namespace CompTest {

void FakeProjectModel::GetBimBox(ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box)
{
    // Projects without a box are skipped, and the caller's box is extended, not reset.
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

void FakeUnigineProjectMgr::GetProjectRecord(QSharedPointer<QORA::UNIGINE::IServerProjectModel>& out,
                                             const QString& guid, bool open)
{
    // An opened project is stored, so later calls share one record; a failed open stores nothing
    // and yields a null pointer.
    if (open && !records.contains(guid) && dbMgr) {
        if (ZKSmartDB::IZKDBProj* opened = dbMgr->OpenProj(QORA::UNIGINE::GuidOf(guid), rootDir))
            records.insert(guid, QSharedPointer<FakeProjectModel>::create(opened));
    }
    out = records.value(guid);
}

}  // namespace CompTest
