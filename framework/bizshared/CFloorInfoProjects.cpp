/*
 * Keeps the floor collections in step as BIM projects are linked or unlinked and VXM projects are
 * added, replaced or removed. The public methods refresh linkedProjects, bring modelFloorOrder and
 * the floors up to date, and then save. LoadBimFloorOrderInfo walks the keys of linkedProjects, so
 * a new id has to be in that map before the levels are read. noStoredConfig decides how a newly
 * linked project contributes: its real floors are filed by name, or its stored floors are loaded.
 */
#include "core/db/base/IZKDBProj.h"
#include "framework/bizshared/CFloorInfo.h"
#include "framework/bizshared/FloorInfoDb.h"

namespace BIZSHARED {
namespace FLOORINFO {

void CFloorInfo::ReflushSdkScene(const QString& id)
{
    // Once a project without stored text has been seen the flag stays set, and later ids are not
    // looked at.
    if (noStoredConfig)
        return;
    if (ZKSmartDB::IZKDBProj* proj = OpenProject(id))
        noStoredConfig = proj->GetFloorConfig().empty();
}

void CFloorInfo::ReflushLinkedProj(const QStringList& linkedIds)
{
    // Callers pass linkedProjects.keys(), which is a separate list, so clearing the map does not
    // lose the ids.
    linkedProjects.clear();
    for (const QString& id : linkedIds) {
        // An id gets its entry even when no VXM project with level information is found, so it
        // stays linked and is looked at again on the next refresh.
        QStringList& guids = linkedProjects[id];
        guids.clear();
        for (ZKSmartDB::IZKDBProj* proj : CollectVxmProjects(id))
            if (proj->HasLevelInfoMap())
                guids.append(TextOfGuid(proj->GetGuid()));
    }
}

void CFloorInfo::LoadBimFloorOrderInfo()
{
    modelFloorOrder.clear();
    for (const QString& id : linkedProjects.keys())
        for (ZKSmartDB::IZKDBProj* proj : CollectVxmProjects(id)) {
            ZKSmartDB::LevelInfoMap levels;
            proj->GetLevelInfoMap(levels);
            if (levels.empty())
                continue;
            QMap<QString, int>& order = modelFloorOrder[TextOfGuid(proj->GetGuid())];
            for (const auto& level : levels)
                order.insert(QString::fromStdWString(level.first), level.second.order);
        }
}

void CFloorInfo::AddFloorInfoByVxmProj(const QStringList& vxmGuids)
{
    LoadBimFloorOrderInfo();
    QMap<QString, QStringList> pending;
    // A GUID given twice is filed once, because pending is keyed by GUID. One without known levels
    // gives an empty list.
    for (const QString& guid : vxmGuids)
        pending[guid] = modelFloorOrder[guid].keys();
    for (auto entry = pending.begin(); entry != pending.end(); ++entry) {
        const QString& guid = entry.key();
        QStringList& floors = entry.value();
        // A floor filed already, by an earlier filing of the same project, stays where it is.
        for (int i = floors.size() - 1; i >= 0; --i)
            if (!(GetFloorInfoByRealFloor({guid, floors.at(i)}) == TCustomFloorName()))
                floors.removeAt(i);
        // Going backwards keeps the remaining indexes valid after removeAt. The break is needed
        // because floors.at(i) is then a different floor or past the end.
        for (int i = floors.size() - 1; i >= 0; --i)
            for (TCustomFloorName& matched : matchedFloors)
                if (matched.floorName == floors.at(i)) {
                    matched.mapping[guid].append(floors.at(i));
                    floors.removeAt(i);
                    break;
                }
    }
    for (auto entry = pending.cbegin(); entry != pending.cend(); ++entry)
        for (const QString& name : entry.value()) {
            // Floors with the same name share one entry: "F1" in models A and B gives a single
            // floor "F1" with both GUIDs in its mapping.
            TCustomFloorName& floor = unmatchedFloors[name];
            floor.floorName = name;
            floor.mapping[entry.key()].append(name);
        }
}

void CFloorInfo::RemoveFloorNameByVxmProj(const QStringList& vxmGuids)
{
    for (const QString& guid : vxmGuids) {
        modelFloorOrder.remove(guid);
        for (TCustomFloorName& matched : matchedFloors)
            matched.mapping.remove(guid);
        for (TCustomFloorName& unmatched : unmatchedFloors)
            unmatched.mapping.remove(guid);
    }
    // An unmatched floor exists only through its real floors, so it goes once its mapping is
    // empty. A matched floor stays even with an empty mapping.
    for (auto floor = unmatchedFloors.begin(); floor != unmatchedFloors.end();)
        floor = floor.value().mapping.isEmpty() ? unmatchedFloors.erase(floor) : std::next(floor);
}

void CFloorInfo::InitFloorInfo(const QStringList& linkedIds)
{
    if (linkedIds.isEmpty())
        return;
    clean();
    storedConfigUnreadable = false;
    lastError.clear();
    ReflushSdkScene(linkedIds.first());
    ReflushLinkedProj(linkedIds);
    LoadBimFloorOrderInfo();
    // Skipping the save after a failed load also keeps the parse error in lastError, which
    // SaveFloorConfig would replace with its own message.
    if (LoadFloorInfo(projectId))
        SaveFloorConfig();
}

void CFloorInfo::AddVxmProj(const QString& vxmGuid)
{
    ReflushLinkedProj(linkedProjects.keys());
    LoadBimFloorOrderInfo();
    AddFloorInfoByVxmProj({vxmGuid});
    SaveFloorConfig();
}

void CFloorInfo::RemoveVxmProj(const QString& vxmGuid)
{
    ReflushLinkedProj(linkedProjects.keys());
    RemoveFloorNameByVxmProj({vxmGuid});
    SaveFloorConfig();
}

void CFloorInfo::UpdateVxmProj(const QString& oldGuid, const QString& newGuid)
{
    ReflushLinkedProj(linkedProjects.keys());
    // Removal comes first: if both GUIDs are equal, AddFloorInfoByVxmProj would otherwise find the
    // old floors filed already and skip them.
    RemoveFloorNameByVxmProj({oldGuid});
    AddFloorInfoByVxmProj({newGuid});
    SaveFloorConfig();
}

void CFloorInfo::AddLinkedProj(const QString& linkedId)
{
    // Creates the key, so that the refresh on the next line covers the new id too.
    linkedProjects[linkedId].clear();
    ReflushLinkedProj(linkedProjects.keys());
    ReflushSdkScene(linkedId);
    if (!noStoredConfig) {
        LoadBimFloorOrderInfo();
        LoadFloorInfo(linkedId);
    } else {
        // This branch needs no separate level load, since AddFloorInfoByVxmProj begins with one.
        AddFloorInfoByVxmProj(linkedProjects.value(linkedId));
    }
    SaveFloorConfig();
}

void CFloorInfo::RemoveLinkedProj(const QString& linkedId)
{
    // An id that is not linked takes nothing with it: the user's matching stays.
    if (!linkedProjects.contains(linkedId))
        return;
    // Taken out before the refresh, which would otherwise collect this project again. The GUIDs
    // are kept for the clean-up below.
    const QStringList guids = linkedProjects.take(linkedId);
    ReflushLinkedProj(linkedProjects.keys());
    if (noStoredConfig) {
        RemoveFloorNameByVxmProj(guids);
    } else {
        for (const QString& guid : guids)
            modelFloorOrder.remove(guid);
        matchedFloors.clear();
        unmatchedFloors.clear();
    }
    SaveFloorConfig();
}

}  // namespace FLOORINFO
}  // namespace BIZSHARED
