/*
 * Converts ids between text and GUID records by way of wide strings, and opens a linked project
 * through the director's project manager before loading the models attached to it.
 */
#include "framework/bizshared/FloorInfoDb.h"

#include <vector>

#include "core/db/base/IZKDBBimMgr.h"
#include "core/db/base/IZKDBProj.h"
#include "core/db/base/IZKDBProjMgr.h"
#include "core/db/director/CZKDBDirector.h"

namespace BIZSHARED {
namespace FLOORINFO {

ZKSmartFormat::SZKFTGuid GuidOfText(const QString& id)
{
    ZKSmartFormat::SZKFTGuid guid;
    guid.SetText(id.toStdWString());
    return guid;
}

QString TextOfGuid(const ZKSmartFormat::SZKFTGuid& guid)
{
    return QString::fromStdWString(guid.GetText());
}

ZKSmartDB::IZKDBProj* OpenProject(const QString& id)
{
    ZKSmartDB::IZKDBProjMgr* mgr = ZKSmartDB::GetIDBDirector()->GetProjMgr();
    if (!mgr)
        return nullptr;
    return mgr->OpenProj(GuidOfText(id), std::wstring());
}

QList<ZKSmartDB::IZKDBProj*> CollectVxmProjects(const QString& linkedId)
{
    QList<ZKSmartDB::IZKDBProj*> projects;
    ZKSmartDB::IZKDBProj* linked = OpenProject(linkedId);
    // A project that cannot be opened and one without a BIM manager end alike, with an empty list.
    ZKSmartDB::IZKDBBimMgr* bim = linked ? linked->GetBimMgr() : nullptr;
    if (!bim)
        return projects;
    std::vector<ZKSmartFormat::SZKFTGuid> guids;
    bim->GetBimProjGuidAry(guids);
    // A model that does not load is skipped, so the result holds no null but can be shorter than
    // the GUID list.
    for (const ZKSmartFormat::SZKFTGuid& guid : guids)
        if (ZKSmartDB::IZKDBProj* proj = bim->LoadBimProj(guid))
            projects.append(proj);
    return projects;
}

}  // namespace FLOORINFO
}  // namespace BIZSHARED
