/*
 * Writes terrain tiles into a folder and records which ones were written, so that the closing
 * layer.json can list them. A build calls SetTotal, then WriteTile for its tiles, then
 * WriteLayerJson, which takes ranges and bounds from what WriteTile gathered in m_ranges and
 * m_extent and merges the ranges on the way out. ClearOldTiles works on the disk alone and does
 * not touch the gathered state, so it has to run before the first WriteTile; later it would delete
 * new tiles that stay listed.
 */
#include "core/tool/gis/terrain/CesiumTerrainJob.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <cpprest/json.h>

#include "core/tool/gis/terrain/GridIterator.h"
#include "core/tool/util/CZKTLFileTool.h"
#include "core/tool/util/CZKTLJson.h"
#include "core/tool/util/detail/NativePath.h"

namespace ZKSmartTool {

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

// Two ranges whose tiles together form one rectangle.
bool joinable(const SZKTLCesiumTerRange& a, const SZKTLCesiumTerRange& b)
{
    const bool sameRows = a.startY == b.startY && a.endY == b.endY;
    const bool sameColumns = a.startX == b.startX && a.endX == b.endX;
    // Neighbours count as meeting, not only overlaps: with equal rows, columns 0 to 3 and 4 to 7
    // join, while 0 to 3 and 5 to 7 stay apart. The sums are 64-bit because an end may be the
    // largest 32-bit value.
    const bool columnsMeet = std::int64_t(a.startX) <= std::int64_t(b.endX) + 1 &&
                             std::int64_t(b.startX) <= std::int64_t(a.endX) + 1;
    const bool rowsMeet = std::int64_t(a.startY) <= std::int64_t(b.endY) + 1 &&
                          std::int64_t(b.startY) <= std::int64_t(a.endY) + 1;
    // Tests only whether b lies in a, which is why joinedRanges asks in both orders.
    const bool inside = a.startX <= b.startX && b.endX <= a.endX && a.startY <= b.startY && b.endY <= a.endY;
    return (sameRows && columnsMeet) || (sameColumns && rowsMeet) || inside;
}

// The level's ranges without empty ones, those that form one rectangle joined.
SZKTLCesiumTerRanges joinedRanges(const SZKTLCesiumTerRanges& ranges)
{
    SZKTLCesiumTerRanges joined;
    for (const SZKTLCesiumTerRange& range : ranges) {
        if (range.IsEmpty())
            continue;
        SZKTLCesiumTerRange grown = range;
        // Starts over after each merge, since the grown range may now meet one it was compared
        // with before. With equal rows, columns 0 to 1 and 4 to 5 are kept apart until 2 to 3
        // arrives: it takes in the first to make 0 to 3, then the second to make 0 to 5.
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = joined.begin(); it != joined.end(); ++it) {
                if (!joinable(*it, grown) && !joinable(grown, *it))
                    continue;
                // Two opposite corners are enough to cover the other range, and joinable ensures
                // that the result holds no tile outside both.
                grown.Widen(it->startX, it->startY);
                grown.Widen(it->endX, it->endY);
                joined.erase(it);
                merged = true;
                // The erase invalidated the iterator, so the scan must end here.
                break;
            }
        }
        joined.push_back(grown);
    }
    return joined;
}

CZKTLJson rangeJson(const SZKTLCesiumTerRanges& ranges)
{
    CZKTLJson entry;
    const SZKTLCesiumTerRanges joined = joinedRanges(ranges);
    // A level without tiles still gets one default element. The position in "available" is the
    // level number, so the entry itself cannot be left out.
    if (joined.empty())
        entry.AryPushBack();
    for (const SZKTLCesiumTerRange& range : joined) {
        CZKTLJson value;
        value[L"endX"] = range.endX;
        value[L"endY"] = range.endY;
        value[L"startX"] = range.startX;
        value[L"startY"] = range.startY;
        entry.AryPushBack() = value;
    }
    return entry;
}

}  // namespace

// A negative level count becomes zero; converted to size_t directly, it would ask for an enormous
// vector.
CesiumTerrainJob::CesiumTerrainJob(const std::wstring& folder, IZKTLCesiumTerCall* call, int levelCount)
    : m_grid(ctb::TileGrid::GlobalGeodetic()),
      m_folder(folder),
      m_call(call),
      m_ranges(std::size_t(std::max(levelCount, 0)))
{
}

ctb::Bounds<double> CesiumTerrainJob::AreaOf(const CZKIMPosition& minimum, const CZKIMPosition& maximum)
{
    // X is the longitude and Y the latitude, passed in the order west, south, east, north.
    return ctb::Bounds<double>(minimum.GetX(), minimum.GetY(), maximum.GetX(), maximum.GetY());
}

bool CesiumTerrainJob::CallerArea(IZKTLCesiumTerCall* call, ctb::Bounds<double>& area)
{
    CZKIMPosition minimum;
    CZKIMPosition maximum;
    // On false, area keeps the value the caller gave it.
    if (call == nullptr || !call->GetBox(minimum, maximum))
        return false;
    area = AreaOf(minimum, maximum);
    return true;
}

std::wstring CesiumTerrainJob::TilePath(int level, std::int64_t x, std::int64_t y) const
{
    return m_folder + L"/" + std::to_wstring(level) + L"/" + std::to_wstring(x) + L"/" + std::to_wstring(y) +
           L".terrain";
}

void CesiumTerrainJob::SetTotal(const ctb::Bounds<double>& area, std::uint16_t highestLevel) const
{
    SetTotal(std::vector<ctb::Bounds<double>>{area}, highestLevel);
}

void CesiumTerrainJob::SetTotal(const std::vector<ctb::Bounds<double>>& areas, std::uint16_t highestLevel) const
{
    if (m_call == nullptr)
        return;
    // Summed in 64 bits and narrowed once at the end. A grid with two roots, fully covered down to
    // level 15, has 2,863,311,530 tiles, which still fits in 32 bits unsigned. Tiles shared by two
    // areas are counted twice.
    std::uint64_t total = 0;
    for (const ctb::Bounds<double>& area : areas)
        total += ctb::GridIterator(m_grid, area, highestLevel, 0).GetTileCount();
    m_call->SetTotal(static_cast<unsigned int>(total));
}

bool CesiumTerrainJob::ClearOldTiles(std::string& reason) const
{
    namespace fs = std::filesystem;
    // Only names made of digits belong to the tile layout, so "12.terrain" is removed while
    // "12a.terrain" stays.
    const auto isNumber = [](const fs::path& name) {
        const std::string text = name.string();
        return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // Collects the folders before anything is deleted, so removals do not disturb a running
    // iteration. Symbolic links are left out, which keeps the deletion from following them
    // elsewhere. A missing folder gives an empty list, and clearing then succeeds.
    const auto subfolders = [&](const fs::path& folder) {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->is_directory(error) && !it->is_symlink(error) && isNumber(it->path().filename()))
                found.push_back(it->path());
        return found;
    };
    std::error_code error;
    for (const fs::path& level : subfolders(detail::toNativePath(m_folder))) {
        for (const fs::path& column : subfolders(level)) {
            for (fs::directory_iterator it(column, error), end; !error && it != end; it.increment(error)) {
                const fs::path& file = it->path();
                if (file.extension() == ".terrain" && isNumber(file.stem()) && it->is_regular_file(error) &&
                    !fs::remove(file, error)) {
                    reason = "Could not remove the old tile " + file.string() + ": " + error.message();
                    return false;
                }
            }
            fs::remove(column, error);  // only when left empty
        }
        // Like the column above, a level folder that still holds something makes this call fail;
        // the error is ignored on purpose.
        fs::remove(level, error);
    }
    return true;
}

// The file is written before the records change, so an exception leaves ranges, extent and count
// as they were. A tile below the deepest recorded level is still written and counted, but gets no
// range.
void CesiumTerrainJob::WriteTile(const ctb::MeshTile& tile, std::size_t part)
{
    const ctb::TileCoordinate& coordinate = tile.GetCoordinate();
    const std::wstring path = TilePath(coordinate.zoom, coordinate.x, coordinate.y);
    CZKTLFileTool::CreateAbsentDir(path);
    tile.WriteQuantizedMesh(detail::toNativePath(path).string());

    if (coordinate.zoom < m_ranges.size()) {
        SZKTLCesiumTerRanges& level = m_ranges[coordinate.zoom];
        // Parts may arrive in any order: part 2 first makes three ranges, and 0 and 1 stay empty
        // until used. joinedRanges drops those left empty.
        if (level.size() <= part)
            level.resize(part + 1);
        level[part].Widen(static_cast<std::int32_t>(coordinate.x), static_cast<std::int32_t>(coordinate.y));
    }
    const ctb::Bounds<double> bounds = m_grid.TileBounds(coordinate);
    // The first tile sets the extent, as there is no neutral rectangle to grow from.
    if (!m_extent)
        m_extent = bounds;
    else
        m_extent->SetBounds(std::min(m_extent->GetMinX(), bounds.GetMinX()),
                            std::min(m_extent->GetMinY(), bounds.GetMinY()),
                            std::max(m_extent->GetMaxX(), bounds.GetMaxX()),
                            std::max(m_extent->GetMaxY(), bounds.GetMaxY()));
    // Reports the count before this tile, so the first tile reports 0.
    if (m_call != nullptr)
        m_call->OnProgress(m_written);
    ++m_written;
}

bool CesiumTerrainJob::WriteLayerJson(const std::wstring& name)
{
    // Guards the access to m_ranges[0] below.
    if (m_ranges.empty())
        return false;
    // Only root tiles that are there are advertised.
    for (std::int32_t x = 0; x <= 1; ++x) {
        // Checks the disk, so a root tile this job did not write is listed too. One it did write
        // appears twice and is merged by joinedRanges; with both roots there, 0 to 0 and 1 to 1
        // become 0 to 1.
        if (CZKTLFileTool::IsFileExist(TilePath(0, x, 0))) {
            m_ranges[0].emplace_back();
            m_ranges[0].back().Widen(x, 0);
        }
    }

    CZKTLJson layer;
    layer[L"tilejson"] = L"2.1.0";
    layer[L"name"] = name;
    layer[L"description"] = L"torvedeal";
    layer[L"version"] = L"1.1.0";
    layer[L"format"] = L"quantized-mesh-1.0";
    layer[L"attribution"] = L"";
    // Has to stay "tms": rows count from the south, and LoadLayer refuses a layer that says
    // otherwise.
    layer[L"scheme"] = L"tms";
    layer[L"projection"] = L"EPSG:4326";
    CZKTLJson tiles;
    // Must follow the folder order of TilePath: level, column, row.
    tiles.AryPushBack() = L"{z}/{x}/{y}.terrain?v={version}";
    layer[L"tiles"] = tiles;
    const ctb::Bounds<double> extent = m_extent.value_or(ctb::Bounds<double>());
    CZKTLJson bounds;
    for (double value : {extent.GetMinX(), extent.GetMinY(), extent.GetMaxX(), extent.GetMaxY()})
        bounds.AryPushBack() = value;
    layer[L"bounds"] = bounds;
    CZKTLJson available;
    for (const SZKTLCesiumTerRanges& ranges : m_ranges)
        available.AryPushBack() = rangeJson(ranges);
    layer[L"available"] = available;

    std::ofstream file(detail::toNativePath(m_folder + L"/layer.json"), std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file << layer.GetInnerJsonVal().serialize();
    // Closed before the check, because buffered data may reach the disk only now and a full disk
    // would otherwise go unnoticed.
    file.close();
    return !file.fail();
}

}  // namespace ZKSmartTool
