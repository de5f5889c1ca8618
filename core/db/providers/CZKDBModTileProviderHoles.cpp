// The holes of the terrain and map tile provider: records, their index and
// the tiles they cross, the engine's clip data and walls, and wall images.
#include "core/db/base/RuntimeInternals.h"
#include "core/db/model/CZKDBAss.h"
#include "core/db/providers/CZKDBModTile.h"
#include "core/db/providers/CZKDBModTileProvider.h"
#include "core/db/providers/detail/HoleMap.h"
#include "core/db/providers/detail/SZKDBTileProviderData.h"
#include "core/engine/scene/manager/IZKUNSceneManager.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLStrTool.h"

namespace ZKSmartDB {

namespace {

using Holes = detail::CHoleMap<SZKDBTileHoleRecord>;

}  // namespace

// An unusable hole is refused before anything changes. Replacing a hole notifies twice, once from
// RemoveHole, and drops its wall image, which the new record is not given.
bool CZKDBModTileProvider::AddHole(const SZKFTGuid& guid, const ZKSmartPyramid::SZKTLHoleInfo& info, bool haveWall)
{
    if (!Holes::IsUsable(info))
        return false;
    const SZKDBTileHoleRecord hole = Holes::MakeRecord(guid, info, haveWall);
    // A GUID given again replaces its hole everywhere, walls included.
    if (m_provider->holes.Contains(guid))
        RemoveHole(guid);
    // The record has to be in the map before AddHoleSpatial runs, which returns at once for an
    // unknown GUID.
    m_provider->holes.Put(hole);
    AddHoleSpatial(guid);
    if (ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager()) {
        scene->AddHole(guid, hole.info, haveWall);
        // The walls meet the tiles already shown; later refinements build them again.
        if (haveWall)
            scene->BuildHoleMesh(guid);
    }
    NotifyModChanged();
    return true;
}

void CZKDBModTileProvider::RemoveHole(const SZKFTGuid& guid)
{
    // Runs while the record still exists: it needs the hole's box to find the tiles, and does
    // nothing once the GUID is erased.
    RemoveHoleSpatial(guid);
    if (ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager())
        scene->RemoveHole(guid);
    m_provider->holes.Erase(guid);
    {
        // If the entry stayed, a hole added later under the same GUID would inherit the old wall
        // level, and UpdateHoleWall would ignore its coarser tiles.
        std::lock_guard<std::mutex> lock(m_provider->wallMutex);
        m_provider->walls.erase(guid);
    }
    NotifyModChanged();
}

void CZKDBModTileProvider::GetAllHole(std::vector<SZKFTGuid>& guids) const
{
    m_provider->holes.AppendGuids(guids);
}

bool CZKDBModTileProvider::GetHoleInfo(const SZKFTGuid& guid, ZKSmartPyramid::SZKTLHoleInfo& info,
                                       bool& haveWall) const
{
    return m_provider->holes.GetInfo(guid, info, haveWall);
}

void CZKDBModTileProvider::SetHoleWallImage(const SZKFTGuid& guid, const std::wstring& imagePath)
{
    SZKDBTileHoleRecord* hole = m_provider->holes.Find(guid);
    IZKDBResMgr* res = m_provider->proj ? m_provider->proj->GetResMgr() : nullptr;
    if (!hole || !res)
        return;
    // Images of equal content share one file.
    const std::wstring rel = L"/" + m_provider->proj->GetFolderName() + L"/holeimage/" +
                             CZKTLStrTool::CalcFileMd5(imagePath) + CZKTLFileTool::GetExtName(imagePath);
    // On failure the hole keeps the image it had.
    if (!res->AddResFile(imagePath, rel))
        return;
    hole->wallImage = rel;
    if (ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager())
        scene->SetHoleMaskImage(guid, res->GetAbsPath(rel));
}

// False means that the hole is unknown; a hole without an image gives true and an empty path.
bool CZKDBModTileProvider::GetHoleWallImage(const SZKFTGuid& guid, std::wstring& path) const
{
    const SZKDBTileHoleRecord* hole = m_provider->holes.Find(guid);
    if (!hole)
        return false;
    path = hole->wallImage;
    return true;
}

// SelectModTileByBox takes no lock itself, so the mutex is held here. The set is made anew for
// each hole, so a tile crossed by two holes is refreshed twice.
void CZKDBModTileProvider::RefreshHole()
{
    SZKDBTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    for (const auto& [guid, hole] : data.holes.Records()) {
        std::set<CZKDBModTile*> tiles;
        SelectModTileByBox(Holes::BoxOf(hole.info), tiles);
        for (CZKDBModTile* tile : tiles)
            tile->RefreshHole();
    }
}

// Holds no lock, because AddHoleSpatial takes the same non-recursive mutex. No walls are built
// here; they follow from OnDealHole as the tiles are walked.
void CZKDBModTileProvider::ApplyStoredHoles()
{
    SZKDBTileProviderData& data = *m_provider;
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    IZKDBResMgr* res = data.proj ? data.proj->GetResMgr() : nullptr;
    for (const auto& [guid, hole] : data.holes.Records()) {
        if (scene) {
            scene->AddHole(guid, hole.info, hole.haveWall);
            // Blocks until the download ends. If it reports an error, the hole goes without its
            // image but is still entered in the tiles.
            if (!hole.wallImage.empty() && res && waitFor(res->DownloadResAry(hole.wallImage)).empty())
                scene->SetHoleMaskImage(guid, res->GetAbsPath(hole.wallImage));
        }
        AddHoleSpatial(guid);
    }
}

// Reaches just the tiles that are in the index now. A tile created later collects its holes in
// CreateAssByTileKey under the same mutex, so no hole is missed between the two.
void CZKDBModTileProvider::AddHoleSpatial(const SZKFTGuid& guid)
{
    SZKDBTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    if (!data.holes.Contains(guid))
        return;
    std::set<CZKDBModTile*> tiles;
    SelectModTileByBox(data.holes.Index(guid), tiles);
    for (CZKDBModTile* tile : tiles) {
        std::set<SZKFTGuid> holes;
        tile->GetHoleGuidSet(holes);
        holes.insert(guid);
        tile->SetHoleGuidSet(holes);
    }
}

void CZKDBModTileProvider::RemoveHoleSpatial(const SZKFTGuid& guid)
{
    SZKDBTileProviderData& data = *m_provider;
    std::lock_guard<std::mutex> lock(data.mutex);
    if (!data.holes.Contains(guid))
        return;
    std::set<CZKDBModTile*> tiles;
    // Unindex hands back the box while taking the hole out of the index, so tiles created
    // afterwards no longer pick it up.
    SelectModTileByBox(data.holes.Unindex(guid), tiles);
    for (CZKDBModTile* tile : tiles) {
        std::set<SZKFTGuid> holes;
        tile->GetHoleGuidSet(holes);
        holes.erase(guid);
        tile->SetHoleGuidSet(holes);
    }
}

void CZKDBModTileProvider::SelectHoleByBox(const CZKIMBoundingBox& box, std::set<SZKFTGuid>& guids)
{
    m_provider->holes.Query(box, guids);
}

void CZKDBModTileProvider::OnDealHole(const Key& key, CZKDBAss* ass)
{
    SZKDBTileProviderData& data = *m_provider;
    UpdateMgrInternal* update = UpdateMgrOf(data.proj);
    if (!ass || !update || !update->IsAssBuilt(ass))
        return;
    std::set<SZKFTGuid> holes;
    static_cast<CZKDBModTile*>(ass->GetMod())->GetHoleGuidSet(holes);
    if (holes.empty())
        return;
    Key wallKey = key;
    // Level 0 has no parent.
    if (key.level > 0) {
        // Column and row are halved for the parent: level 5, column 7, row 4 gives level 4, column
        // 3, row 2.
        const Key parent{key.level - 1, std::int32_t(std::uint32_t(key.x) >> 1), std::int32_t(std::uint32_t(key.y) >> 1)};
        std::lock_guard<std::mutex> lock(data.mutex);
        const auto entry = data.tiles.find(parent);
        if (entry != data.tiles.end() && entry->second.ass)
            wallKey = parent;
        // The walls stay with the coarser tile while it is still drawn.
        const auto replaced = data.replaced.find(parent);
        if (replaced != data.replaced.end() && update->IsAssBuilt(replaced->second))
            wallKey = parent;
    }
    for (const SZKFTGuid& guid : holes)
        UpdateHoleWall(guid, wallKey);
}

// Keeps for each hole the deepest level met so far and the tiles seen on it. Say level 3 is
// recorded: a first level 4 tile resets the set and rebuilds, a second one is added and rebuilds,
// the same tile again changes nothing, and a level 3 tile is now ignored.
void CZKDBModTileProvider::UpdateHoleWall(const SZKFTGuid& guid, const Key& wallKey)
{
    ZKSmartUnigine::IZKUNSceneManager* scene = sceneManager();
    if (!scene)
        return;
    bool rebuild = false;
    {
        std::lock_guard<std::mutex> lock(m_provider->wallMutex);
        const std::uint32_t level = std::uint32_t(wallKey.level);
        auto [state, added] = m_provider->walls.try_emplace(guid);
        if (added || level > state->second.level) {
            state->second.level = level;
            state->second.keys = {wallKey};
            rebuild = true;
        } else if (level == state->second.level) {
            rebuild = state->second.keys.insert(wallKey).second;
        }
    }
    // Done after the lock is released, so the wall mutex is not held while the scene builds the
    // mesh.
    if (rebuild)
        scene->BuildHoleMesh(guid);
}

}  // namespace ZKSmartDB
