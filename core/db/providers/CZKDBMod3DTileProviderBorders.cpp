// The border areas and holes of the 3D Tiles provider: their records, their
// spatial indexes, the tiles they overlap and their engine boards and holes.
#include "core/db/providers/CZKDBMod3DTileProvider.h"

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/CZKDBMod3DTile.h"
#include "core/db/providers/detail/SZKDB3DTileProviderData.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMPolyline.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;

namespace {

// The box and footprint of a border; false when either cannot be made.
bool boxAndPolygon(const ZKSmartPyramid::SZKTLBorderInfo& border, ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
                   CZKIMPolyline& polygon)
{
    // The box is tried first, so on false the polygon may not have been filled; both callers
    // return at once in that case.
    return border.GetBox(box) && CZKTLGeoTool::GetPolyByBorderInfo(border, polygon);
}

}  // namespace

// Records borders under their GUIDs and passes the same list on to SetBorderInfoWrapperAry for the
// live side. The two vectors pair by index, so empty input or different lengths change nothing.
// Replacing a stored border assigns only its shape and GUID, which leaves the flatten flag set by
// SetBorderFlatten in place.
void CZKDBMod3DTileProvider::SetBorderInfoAry(const std::vector<SZKFTGuid>& guids,
                                              const std::vector<SZKTLBorderInfo>& borders)
{
    SZKDB3DTileProviderData& data = *m_provider;
    if (guids.empty() || guids.size() != borders.size())
        return;
    std::vector<SZKDBBorderInfoWrapper> list;
    for (std::size_t i = 0; i < guids.size(); ++i) {
        SZKDBBorderInfoWrapper wrapper;
        wrapper.border = borders[i];
        wrapper.guid = guids[i];
        list.push_back(wrapper);
        // An invalid border is a request to remove that GUID. It has already gone into the list,
        // so the live border is dropped as well as the stored one.
        if (!wrapper.IsValid()) {
            data.storedBorders.erase(wrapper.guid);
            continue;
        }
        SZKDBBorderInfoWrapper& stored = data.storedBorders[wrapper.guid];
        stored.border = wrapper.border;
        stored.guid = wrapper.guid;
        // Only the stored copy becomes geographic. The list received its own copy earlier and
        // stays in the project's local frame, which the live borders use.
        if (!data.flatten3DTiles && data.proj)
            for (CZKIMPosition& point : stored.border.border)
                point = data.proj->CvtLocalToGeo(point);
    }
    SetBorderInfoWrapperAry(list);
    NotifyModChanged();
}

// Brings the live borders, their index, the engine boards and the affected tiles into line with
// the list. The mutex is held to the end; the two Select methods called here take no lock
// themselves, and with a std::mutex they must not start to.
void CZKDBMod3DTileProvider::SetBorderInfoWrapperAry(const std::vector<SZKDBBorderInfoWrapper>& list)
{
    if (list.empty())
        return;
    SZKDB3DTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    std::set<CZKDBMod3DTile*> affected;
    std::vector<SZKFTGuid> added, removed, flattened;
    std::vector<SZKTLBorderInfo> addedBorders;
    for (const SZKDBBorderInfoWrapper& wrapper : list) {
        auto live = data.liveBorders.find(wrapper.guid);
        if (!wrapper.IsValid()) {
            if (live == data.liveBorders.end())
                continue;
            // The order matters: the tiles are found from the old border, and the index is given
            // the address of the map element, so both steps must come before the erase.
            SelectModsByBorderInfo(live->second.border, affected);
            data.borderIndex.Remove(&live->second);
            removed.push_back(wrapper.guid);
            data.liveBorders.erase(live);
            continue;
        }
        if (live != data.liveBorders.end()) {
            // A border that moves concerns the tiles at its old place as well as those at its new
            // one. The old ones must be collected before the shape is overwritten below.
            SelectModsByBorderInfo(live->second.border, affected);
        } else {
            // The index keeps pointers to these map elements. A map leaves an element where it is
            // until it is erased, so other borders can come and go without upsetting the index.
            live = data.liveBorders.emplace(wrapper.guid, SZKDBBorderInfoWrapper()).first;
            live->second.guid = wrapper.guid;
        }
        live->second.border = wrapper.border;
        CZKIMBoundingBox box;
        wrapper.border.GetBox(box);
        data.borderIndex.Insert(&live->second, box);
        SelectModsByBorderInfo(wrapper.border, affected);
        added.push_back(wrapper.guid);
        addedBorders.push_back(wrapper.border);
        if (wrapper.flatten)
            flattened.push_back(wrapper.guid);
    }
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    if (!scene)
        return;
    // Boards are added before any are shown, since a GUID in the flattened list may belong to a
    // board created by this very call.
    if (!added.empty())
        scene->AddBoards(added, addedBorders);
    if (!removed.empty())
        scene->RemoveBoards(removed);
    if (!flattened.empty())
        scene->ShowBoards(flattened, true);
    // Each affected tile gets its whole set of borders anew from the index instead of single
    // additions and removals. When a border moves from tile A to tile B, both are in the set: the
    // query for A no longer yields it and the one for B does. A tile without a border of its own
    // gets an empty set.
    for (CZKDBMod3DTile* tile : affected) {
        SZKTLBorderInfo border;
        std::set<SZKFTGuid> guids;
        if (tile->GetBorderInfo(border))
            SelectBorderGuidsByBorderInfo(border, guids);
        tile->SetBorderGuidSet(guids);
        tile->RefreshRelBorder();
    }
}

// Drops the live side only; the stored borders stay. The GUIDs are copied out first because the
// engine still needs them after the map is empty, and the mutex is released before the engine is
// called.
void CZKDBMod3DTileProvider::ClearLiveBorders()
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::vector<SZKFTGuid> guids;
    {
        std::lock_guard<std::mutex> lock(data.mutex);
        for (const auto& [guid, wrapper] : data.liveBorders)
            guids.push_back(guid);
        // The index points into the map, so it is emptied first.
        data.borderIndex.Clear();
        data.liveBorders.clear();
    }
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    if (scene && !guids.empty())
        scene->RemoveBoards(guids);
}

// Sets the flag on the stored border and, where there is one, on its live counterpart. Unknown
// GUIDs and flags that already have the wanted value are skipped.
void CZKDBMod3DTileProvider::SetBorderFlatten(const std::vector<SZKFTGuid>& guids, bool flatten)
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::vector<SZKFTGuid> changed;
    for (const SZKFTGuid& guid : guids) {
        const auto stored = data.storedBorders.find(guid);
        if (stored == data.storedBorders.end() || stored->second.flatten == flatten)
            continue;
        stored->second.flatten = flatten;
        const auto live = data.liveBorders.find(guid);
        // A stored border that is not live keeps the new flag but has no board to switch.
        if (live == data.liveBorders.end())
            continue;
        live->second.flatten = flatten;
        changed.push_back(guid);
    }
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    if (scene && !changed.empty())
        scene->ShowBoards(changed, flatten);
    NotifyModChanged();
}

// The selection is passed to the engine alone: nothing is recorded here and no change is
// announced.
void CZKDBMod3DTileProvider::SetBorderSelected(const std::vector<SZKFTGuid>& guids, bool selected)
{
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    if (scene && !guids.empty())
        scene->EnableBoards(guids, selected);
}

// Returns a copy of the live borders, not of the stored ones, whose points may be geographic.
std::map<ZKSmartFormat::SZKFTGuid, SZKDBBorderInfoWrapper> CZKDBMod3DTileProvider::GetBorderInfoWrapper() const
{
    return m_provider->liveBorders;
}

// Adds the tiles under a border to the set without clearing it, so one set can gather the tiles of
// several borders. The box query gives candidates cheaply and the footprint test then discards
// those that only share the box. A border without box or footprint adds nothing.
void CZKDBMod3DTileProvider::SelectModsByBorderInfo(const SZKTLBorderInfo& border, std::set<CZKDBMod3DTile*>& mods)
{
    CZKIMBoundingBox box;
    CZKIMPolyline polygon;
    if (!boxAndPolygon(border, box, polygon))
        return;
    std::vector<CZKDBAss*> found;
    m_provider->tileIndex.Query(box, found);
    for (CZKDBAss* ass : found) {
        auto* tile = static_cast<CZKDBMod3DTile*>(ass->GetMod());
        SZKTLBorderInfo tileBorder;
        if (tile && tile->GetBorderInfo(tileBorder) && CZKTLGeoTool::CheckPolyBorderInfoRel(polygon, tileBorder))
            mods.insert(tile);
    }
}

// The reverse of SelectModsByBorderInfo, with the same two stages: given a tile's border, it adds
// the GUIDs of the live borders that overlap it.
void CZKDBMod3DTileProvider::SelectBorderGuidsByBorderInfo(const SZKTLBorderInfo& border, std::set<SZKFTGuid>& guids)
{
    CZKIMBoundingBox box;
    CZKIMPolyline polygon;
    if (!boxAndPolygon(border, box, polygon))
        return;
    std::vector<SZKDBBorderInfoWrapper*> found;
    m_provider->borderIndex.Query(box, found);
    for (const SZKDBBorderInfoWrapper* wrapper : found)
        if (CZKTLGeoTool::CheckPolyBorderInfoRel(polygon, wrapper->border))
            guids.insert(wrapper->guid);
}

// Returns false, with nothing changed, for a hole that IsUsable rejects.
bool CZKDBMod3DTileProvider::AddHole(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& info, bool haveWall)
{
    using Holes = detail::CHoleMap<SZKDB3DTileHoleRecord>;
    if (!Holes::IsUsable(info))
        return false;
    const SZKDB3DTileHoleRecord hole = Holes::MakeRecord(guid, info, haveWall);
    // A GUID given again replaces its hole, in the engine as well.
    if (m_provider->holes.Contains(guid))
        RemoveHole(guid);
    // The record must be in place first, because AddHoleSpatial looks the GUID up and does nothing
    // when it is missing.
    m_provider->holes.Put(hole);
    AddHoleSpatial(guid);
    ZKSmartUnigine::IZKUNSceneManager* scene = GetAss() ? sceneManager() : nullptr;
    if (scene)
        scene->AddHole(guid, hole.info, hole.haveWall);
    NotifyModChanged();
    return true;
}

// The record is erased last, since RemoveHoleSpatial takes from it the box that leads to the tiles
// holding this GUID. The engine is told only while the provider has its CZKDBAss, as in AddHole.
void CZKDBMod3DTileProvider::RemoveHole(const SZKFTGuid& guid)
{
    RemoveHoleSpatial(guid);
    ZKSmartUnigine::IZKUNSceneManager* scene = GetAss() ? sceneManager() : nullptr;
    if (scene)
        scene->RemoveHole(guid);
    m_provider->holes.Erase(guid);
    NotifyModChanged();
}

void CZKDBMod3DTileProvider::GetAllHole(std::vector<SZKFTGuid>& guids) const
{
    m_provider->holes.AppendGuids(guids);
}

bool CZKDBMod3DTileProvider::GetHoleInfo(const SZKFTGuid& guid, ZKSmartPyramid::SZKTLHoleInfo& info,
                                         bool& haveWall) const
{
    return m_provider->holes.GetInfo(guid, info, haveWall);
}

// Enters the hole in the spatial index and uses the box that Index returns to give the GUID to the
// tiles there.
void CZKDBMod3DTileProvider::AddHoleSpatial(const SZKFTGuid& guid)
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    if (!data.holes.Contains(guid))
        return;
    std::set<CZKDBMod3DTile*> tiles;
    SelectMod3DTileByBox(data.holes.Index(guid), tiles);
    for (CZKDBMod3DTile* tile : tiles)
        tile->AddHoleGuid(guid);
}

void CZKDBMod3DTileProvider::RemoveHoleSpatial(const SZKFTGuid& guid)
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    if (!data.holes.Contains(guid))
        return;
    std::set<CZKDBMod3DTile*> tiles;
    SelectMod3DTileByBox(data.holes.Unindex(guid), tiles);
    for (CZKDBMod3DTile* tile : tiles)
        tile->RemoveHoleGuid(guid);
}

// Works from the box of each hole's own info, so the hole index is read by nobody here and stays
// unchanged.
void CZKDBMod3DTileProvider::RefreshHole()
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    for (const auto& [guid, hole] : data.holes.Records()) {
        std::set<CZKDBMod3DTile*> tiles;
        SelectMod3DTileByBox(detail::CHoleMap<SZKDB3DTileHoleRecord>::BoxOf(hole.info), tiles);
        for (CZKDBMod3DTile* tile : tiles)
            tile->RefreshHole();
    }
}

// A tile is taken by its box alone, without the footprint test used for borders, so it may receive
// a hole that lies only near it. No lock is taken, as the callers above already hold the mutex.
void CZKDBMod3DTileProvider::SelectMod3DTileByBox(const CZKIMBoundingBox& box, std::set<CZKDBMod3DTile*>& mods)
{
    std::vector<CZKDBAss*> found;
    m_provider->tileIndex.Query(box, found);
    for (CZKDBAss* ass : found)
        if (ass->GetMod())
            mods.insert(static_cast<CZKDBMod3DTile*>(ass->GetMod()));
}

void CZKDBMod3DTileProvider::SelectHoleByBox(const CZKIMBoundingBox& box, std::set<SZKFTGuid>& guids)
{
    m_provider->holes.Query(box, guids);
}

}  // namespace ZKSmartDB
