#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tool/gis/terrain/CesiumTerRange.h"
#include "core/tool/gis/terrain/IZKTLCesiumTerMgr.h"
#include "core/tool/gis/terrain/MeshTile.h"
#include "core/tool/gis/terrain/TileGrid.h"
#include "core/tool/gis/terrain/chunk/Bounds.h"

namespace ZKSmartTool {

// One terrain build: writes ".terrain" tiles into the output folder, keeps the
// written range per level and the written extent, reports progress and finally
// writes "layer.json".
class CesiumTerrainJob
{
public:
    // `levelCount` empty ranges, levels from 0.
    CesiumTerrainJob(const std::wstring& folder, IZKTLCesiumTerCall* call, int levelCount);

    // The area of two corners in degrees; throws the texts of ctb::Bounds when a
    // minimum exceeds its maximum.
    static ctb::Bounds<double> AreaOf(const ZKIM::GeometryPrimitiveResource::CZKIMPosition& minimum,
                                      const ZKIM::GeometryPrimitiveResource::CZKIMPosition& maximum);
    // The area the caller's callback names (IZKTLCesiumTerCall::GetBox), as
    // AreaOf gives it; false without a callback or an area.
    static bool CallerArea(IZKTLCesiumTerCall* call, ctb::Bounds<double>& area);

    const ctb::TileGrid& Grid() const { return m_grid; }
    const std::wstring& Folder() const { return m_folder; }
    // "folder/level/x/y.terrain".
    std::wstring TilePath(int level, std::int64_t x, std::int64_t y) const;

    // Announces the number of tiles of the areas from `highestLevel` down to 0.
    void SetTotal(const ctb::Bounds<double>& area, std::uint16_t highestLevel) const;
    void SetTotal(const std::vector<ctb::Bounds<double>>& areas, std::uint16_t highestLevel) const;
    // Removes the ".terrain" files an earlier build left in the folder's level
    // folders ("<level>/<x>/<y>.terrain"), and level and column folders left
    // empty; other files stay. False, with the reason, when one cannot be removed.
    bool ClearOldTiles(std::string& reason) const;
    // Writes the tile, creating its folders, and counts it; throws
    // ctb::CTBException when the file cannot be written. Tiles of different
    // parts of the build's area (apart in the grid) are listed apart.
    void WriteTile(const ctb::MeshTile& tile, std::size_t part = 0);
    unsigned int WrittenCount() const { return m_written; }

    // Widens level 0 by the root tiles that exist in the folder, then writes
    // "layer.json"; false when it cannot be written or the job has no level.
    bool WriteLayerJson(const std::wstring& name);

private:
    ctb::TileGrid m_grid;
    std::wstring m_folder;
    IZKTLCesiumTerCall* m_call;
    // Per level, the written range of each part.
    std::vector<SZKTLCesiumTerRanges> m_ranges;
    std::optional<ctb::Bounds<double>> m_extent;
    unsigned int m_written = 0;
};

}  // namespace ZKSmartTool
