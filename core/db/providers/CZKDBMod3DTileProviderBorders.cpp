// The border areas and holes of the 3D Tiles provider: their records, their
// spatial indexes, the tiles they overlap and their engine boards and holes.
#include "core/db/providers/CZKDBMod3DTileProvider.h"

#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/CZKDBMod3DTile.h"
#include "core/db/providers/detail/SZKDB3DTileProviderData.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMPolyAlgorithm.h"

namespace ZKSmartDB {

using ZKIM::ALGORITHM::CZKIMPolyAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;

namespace {

// The box and footprint of a border; false when either cannot be made.
bool boxAndPolygon(const ZKSmartPyramid::SZKTLBorderInfo& border, ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box,
                   CZKIMPolyline& polygon)
{
    return border.GetBox(box) && CZKTLGeoTool::GetPolyByBorderInfo(border, polygon);
}

ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox holeBox(const SZKDB3DTileHoleRecord& hole)
{
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    CZKTLGeoTool::GetBorderInfoBoundingBox(hole.info, hole.info.transf, box);
    return box;
}

}  // namespace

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
        if (!wrapper.IsValid()) {
            data.storedBorders.erase(wrapper.guid);
            continue;
        }
        SZKDBBorderInfoWrapper& stored = data.storedBorders[wrapper.guid];
        stored.border = wrapper.border;
        stored.guid = wrapper.guid;
        if (!data.flatten3DTiles && data.proj)
            for (CZKIMPosition& point : stored.border.border)
                point = data.proj->CvtLocalToGeo(point);
    }
    SetBorderInfoWrapperAry(list);
    NotifyModChanged();
}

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
            SelectModsByBorderInfo(live->second.border, affected);
            data.borderIndex.Remove(&live->second);
            removed.push_back(wrapper.guid);
            data.liveBorders.erase(live);
            continue;
        }
        if (live != data.liveBorders.end()) {
            SelectModsByBorderInfo(live->second.border, affected);
        } else {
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
    if (!added.empty())
        scene->AddBoards(added, addedBorders);
    if (!removed.empty())
        scene->RemoveBoards(removed);
    if (!flattened.empty())
        scene->ShowBoards(flattened, true);
    for (CZKDBMod3DTile* tile : affected) {
        SZKTLBorderInfo border;
        std::set<SZKFTGuid> guids;
        if (tile->GetBorderInfo(border))
            SelectBorderGuidsByBorderInfo(border, guids);
        tile->SetBorderGuidSet(guids);
        tile->RefreshRelBorder();
    }
}

void CZKDBMod3DTileProvider::ClearLiveBorders()
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::vector<SZKFTGuid> guids;
    {
        std::lock_guard<std::mutex> lock(data.mutex);
        for (const auto& [guid, wrapper] : data.liveBorders)
            guids.push_back(guid);
        data.borderIndex.Clear();
        data.liveBorders.clear();
    }
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    if (scene && !guids.empty())
        scene->RemoveBoards(guids);
}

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

void CZKDBMod3DTileProvider::SetBorderSelected(const std::vector<SZKFTGuid>& guids, bool selected)
{
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    if (scene && !guids.empty())
        scene->EnableBoards(guids, selected);
}

std::map<ZKSmartFormat::SZKFTGuid, SZKDBBorderInfoWrapper> CZKDBMod3DTileProvider::GetBorderInfoWrapper() const
{
    return m_provider->liveBorders;
}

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

bool CZKDBMod3DTileProvider::AddHole(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& info, bool haveWall)
{
    if (info.border.size() < 3 || info.height < 0.0)
        return false;
    SZKDB3DTileHoleRecord hole;
    hole.guid = guid;
    hole.info = info;
    hole.haveWall = haveWall;
    std::vector<CZKIMPosition>& ring = hole.info.border;
    if (!(ring.front() == ring.back()))
        ring.push_back(ring.front());
    const CZKIMPolyline polyline(ring, true);
    if (CZKIMPolyAlgorithm::IsClockWise(polyline))
        ring = CZKIMPolyAlgorithm::ReversePoly(polyline).GetPoints();
    // A GUID given again replaces its hole, in the engine as well.
    if (m_provider->holes.count(guid))
        RemoveHole(guid);
    m_provider->holes.emplace(guid, hole);
    AddHoleSpatial(guid);
    ZKSmartUnigine::IZKUNSceneManager* scene = GetAss() ? sceneManager() : nullptr;
    if (scene)
        scene->AddHole(guid, hole.info, hole.haveWall);
    NotifyModChanged();
    return true;
}

void CZKDBMod3DTileProvider::RemoveHole(const SZKFTGuid& guid)
{
    RemoveHoleSpatial(guid);
    ZKSmartUnigine::IZKUNSceneManager* scene = GetAss() ? sceneManager() : nullptr;
    if (scene)
        scene->RemoveHole(guid);
    m_provider->holes.erase(guid);
    NotifyModChanged();
}

void CZKDBMod3DTileProvider::GetAllHole(std::vector<SZKFTGuid>& guids) const
{
    for (const auto& [guid, hole] : m_provider->holes)
        guids.push_back(guid);
}

bool CZKDBMod3DTileProvider::GetHoleInfo(const SZKFTGuid& guid, ZKSmartPyramid::SZKTLHoleInfo& info,
                                         bool& haveWall) const
{
    const auto found = m_provider->holes.find(guid);
    if (found == m_provider->holes.end())
        return false;
    info = found->second.info;
    haveWall = found->second.haveWall;
    return true;
}

void CZKDBMod3DTileProvider::AddHoleSpatial(const SZKFTGuid& guid)
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    const auto found = data.holes.find(guid);
    if (found == data.holes.end())
        return;
    const CZKIMBoundingBox box = holeBox(found->second);
    data.holeIndex.Insert(&found->second, box);
    std::set<CZKDBMod3DTile*> tiles;
    SelectMod3DTileByBox(box, tiles);
    for (CZKDBMod3DTile* tile : tiles)
        tile->AddHoleGuid(guid);
}

void CZKDBMod3DTileProvider::RemoveHoleSpatial(const SZKFTGuid& guid)
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    const auto found = data.holes.find(guid);
    if (found == data.holes.end())
        return;
    data.holeIndex.Remove(&found->second);
    std::set<CZKDBMod3DTile*> tiles;
    SelectMod3DTileByBox(holeBox(found->second), tiles);
    for (CZKDBMod3DTile* tile : tiles)
        tile->RemoveHoleGuid(guid);
}

void CZKDBMod3DTileProvider::RefreshHole()
{
    SZKDB3DTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    for (const auto& [guid, hole] : data.holes) {
        std::set<CZKDBMod3DTile*> tiles;
        SelectMod3DTileByBox(holeBox(hole), tiles);
        for (CZKDBMod3DTile* tile : tiles)
            tile->RefreshHole();
    }
}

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
    std::vector<SZKDB3DTileHoleRecord*> found;
    m_provider->holeIndex.Query(box, found);
    for (const SZKDB3DTileHoleRecord* hole : found)
        guids.insert(hole->guid);
}

}  // namespace ZKSmartDB
