/*
 * Answers lookups on the floors in memory and works out the unmatched ones again when the user's
 * matching is replaced. modelFloorOrder says which real floors exist and matchedFloors which of
 * them are claimed; the unmatched floors are the difference. Lookups try matched floors before
 * unmatched ones and return an empty TCustomFloorName when nothing fits. Since the maps are in
 * plain string order, lists meant to be in floor order are sorted with FloorStringCompare on the
 * way out.
 */
#include <algorithm>

#include "framework/bizshared/CFloorInfo.h"
#include "framework/utility/FloorNameCompare.h"

namespace BIZSHARED {
namespace FLOORINFO {

namespace {

bool FloorBefore(const QString& a, const QString& b)
{
    // Has to be false for equal names, because stable_sort needs a strict ordering.
    return NWUTILITY::FloorStringCompare(a, b) < 0;
}

void SortByFloorName(QList<TCustomFloorName>& floors)
{
    std::stable_sort(floors.begin(), floors.end(), [](const TCustomFloorName& a, const TCustomFloorName& b) {
        return FloorBefore(a.floorName, b.floorName);
    });
}

}  // namespace

void CFloorInfo::SetMatchedFloorInfo(const QList<TCustomFloorName>& floors)
{
    // Assigned before the sync, which reads the claims from matchedFloors; the save then writes
    // both collections in their new state.
    matchedFloors = floors;
    SyncUnmatchedFloorInfo();
    SaveFloorConfig();
}

const QList<TCustomFloorName>& CFloorInfo::GetMatchedFloorInfo() const
{
    return matchedFloors;
}

void CFloorInfo::SyncUnmatchedFloorInfo()
{
    unmatchedFloors.clear();
    // Joins the claims of all matched floors by model. If one floor holds "1F" and another "2F" of
    // model A, claimed[A] is "1F", "2F", and a "3F" of A becomes unmatched. A "1F" of model B is
    // not claimed by this.
    QMap<QString, QStringList> claimed;
    for (const TCustomFloorName& floor : matchedFloors)
        for (auto entry = floor.mapping.cbegin(); entry != floor.mapping.cend(); ++entry)
            claimed[entry.key()] += entry.value();
    for (auto model = modelFloorOrder.cbegin(); model != modelFloorOrder.cend(); ++model)
        for (const QString& name : model.value().keys()) {
            if (claimed.value(model.key()).contains(name))
                continue;
            TCustomFloorName& floor = unmatchedFloors[name];
            floor.floorName = name;
            floor.mapping[model.key()].append(name);
        }
}

QList<TCustomFloorName> CFloorInfo::GetUnmatchedFloorList() const
{
    QList<TCustomFloorName> floors = unmatchedFloors.values();
    SortByFloorName(floors);
    return floors;
}

QList<TCustomFloorName> CFloorInfo::GetAllFloorInfo()
{
    return matchedFloors + GetUnmatchedFloorList();
}

QMap<QString, QStringList> CFloorInfo::GetAllFloorOrderInfo() const
{
    QMap<QString, QStringList> order;
    for (auto model = modelFloorOrder.cbegin(); model != modelFloorOrder.cend(); ++model) {
        QStringList names = model.value().keys();
        // Sorted by name; the order numbers stored with the levels are not used here.
        std::stable_sort(names.begin(), names.end(), FloorBefore);
        order.insert(model.key(), names);
    }
    return order;
}

QList<TCustomFloorName> CFloorInfo::GetDefaultFloorInfo() const
{
    // Built from the real floors alone, without regard to the user's matching: "F1" in two models
    // becomes one floor with two mapping entries, each listing "F1".
    QMap<QString, TCustomFloorName> byName;
    for (auto model = modelFloorOrder.cbegin(); model != modelFloorOrder.cend(); ++model)
        for (const QString& name : model.value().keys()) {
            TCustomFloorName& floor = byName[name];
            floor.floorName = name;
            floor.mapping.insert(model.key(), QStringList{name});
        }
    QList<TCustomFloorName> floors = byName.values();
    SortByFloorName(floors);
    return floors;
}

TCustomFloorName CFloorInfo::GetFloorInfoByAliasFloor(const QString& floorName) const
{
    for (const TCustomFloorName& floor : matchedFloors)
        if (floor.floorName == floorName)
            return floor;
    for (const TCustomFloorName& floor : unmatchedFloors)
        if (floor.floorName == floorName)
            return floor;
    return TCustomFloorName();
}

TCustomFloorName CFloorInfo::GetFloorInfoByRealFloor(const TRealFloorName& realFloor) const
{
    // value() gives an empty list for a GUID the floor does not map, so such a floor is passed
    // over without changing its mapping.
    for (const TCustomFloorName& floor : matchedFloors)
        if (floor.mapping.value(realFloor.vxmGuid).contains(realFloor.floorName))
            return floor;
    for (const TCustomFloorName& floor : unmatchedFloors)
        if (floor.mapping.value(realFloor.vxmGuid).contains(realFloor.floorName))
            return floor;
    return TCustomFloorName();
}

QList<QString> CFloorInfo::GetFloorNamesByVxmGuid(const QString& vxmGuid) const
{
    // Names come in plain string order, unlike those of GetAllFloorOrderInfo. An unknown GUID
    // gives an empty list.
    return modelFloorOrder.value(vxmGuid).keys();
}

}  // namespace FLOORINFO
}  // namespace BIZSHARED
