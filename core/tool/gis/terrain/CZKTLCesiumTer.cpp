/*
 * Implements a node of the terrain quadtree: it loads or synthesizes the node's mesh, creates its
 * children on demand and works out which map image tiles cover it. Both ways of loading end in
 * LoadTerStream, which fills the buffer, extends the box and sets m_loaded; after that, further
 * load calls return at once. GetSubTerAry asks the manager which child tiles are available and
 * hands its own height range down to them. GetLodInfo needs only the node's rectangle and
 * geometric error, so it does not depend on loading.
 */
#include "core/tool/gis/terrain/CZKTLCesiumTer.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/tool/gis/CZKTLGdalTool.h"
#include "core/tool/gis/IZKTLCesiumEllipsoid.h"
#include "core/tool/gis/terrain/CZKTLCesiumTerMgr.h"
#include "core/tool/gis/terrain/HeightMesh.h"
#include "core/tool/gis/terrain/QuantizedMeshReader.h"
#include "platform/format/CZKFTFileInStream.h"
#include "platform/format/CZKFTReadBufferInStream.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"
#include "platform/zkg/SZKLGZkgGeoTrangle.h"

namespace ZKSmartTool {

using ZKIM::ALGORITHM::CZKIMStringAlgorithm;
using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

// Tile key text "level/x/y".
std::wstring keyPath(const SZKTLCesiumTileKey& key)
{
    return std::to_wstring(key.level) + L"/" + std::to_wstring(key.x) + L"/" + std::to_wstring(key.y);
}

// The error code overload reports a failed removal, such as a missing file, without throwing, so
// callers need no handling of their own.
void deleteFile(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::u8path(path), ignored);
}

// Level of the map images whose pixels match the node's geometric error.
int imageLevel(double worldWidth, double latitude, double geometricError)
{
    const double radius = GetCesiumEllipsoid()->GetMaxRadius();
    // The world is 2 * 256 pixels wide at level 0 and each level halves the pixel size, so the
    // level is the log2 of the level 0 pixel size over the wanted error. A ratio of 8 gives level
    // 3; a ratio of 0.3 rounds to -2 and is raised to 0.
    const double level = std::round(std::log2(radius * worldWidth * std::cos(latitude) / (2 * 256) / geometricError));
    // Coarse errors near the poles would give a negative level.
    return level < 0 ? 0 : static_cast<int>(level);
}

}  // namespace

// The geometric error halves with each level: a radius of 6378137 gives about 77067 at level 0 and
// 38534 at level 1. m_box is built from m_rect, so m_rect must stay declared before it in the
// class. Until a mesh is loaded, the box spans the height range passed in.
CZKTLCesiumTer::CZKTLCesiumTer(CZKTLCesiumTerMgr* manager, const SZKTLCesiumTileKey& key, float minHeight,
                               float maxHeight)
    : m_manager(manager),
      m_key(key),
      m_minHeight(minHeight),
      m_maxHeight(maxHeight),
      m_geometricError(GetCesiumEllipsoid()->GetMaxRadius() * 2 * kPi * 0.25 / (2 * 65) / std::ldexp(1.0, key.level)),
      m_rect(manager->GetGeographicScheme().TileXYToRectangle(key)),
      m_box(CZKIMPosition(m_rect.west, m_rect.south, minHeight), CZKIMPosition(m_rect.east, m_rect.north, maxHeight))
{
}

// Deletion runs down the whole subtree, so pointers obtained from GetSubTerAry become invalid with
// their parent.
CZKTLCesiumTer::~CZKTLCesiumTer()
{
    for (IZKTLCesiumTer* child : m_children)
        delete child;
}

bool CZKTLCesiumTer::LoadTerStream(ZKSmartFormat::CZKFTInStream& stream)
{
    ZKSmartZkg::SZKLGZkgGeoTrangle skirted;
    if (!ReadQuantizedMesh(stream, m_rect, m_terBuffer, m_minHeight, m_maxHeight) ||
        !CZKTLGdalTool::GetTrangle(m_terBuffer, skirted))
        return false;
    for (const CZKIMPosition& position : skirted.positions)
        m_box.AddPosition(position);
    // Set last, so a tile that fails to decode leaves the node unloaded and a later call can try
    // again.
    m_loaded = true;
    return true;
}

bool CZKTLCesiumTer::LoadTerFile(const std::wstring& path)
{
    if (m_loaded)
        return true;
    const std::string nativePath = CZKIMStringAlgorithm::UnicodeToAnsi(path);
    bool loaded = false;
    try {
        // The stream is local to the try block and is therefore destroyed before deleteFile runs
        // on the same path.
        ZKSmartFormat::CZKFTFileInStream stream;
        loaded = stream.Open(nativePath) && LoadTerStream(stream);
    } catch (const std::exception&) {
        loaded = false;
    }
    if (!loaded)
        deleteFile(nativePath);
    return loaded;
}

bool CZKTLCesiumTer::CreateFlatTer()
{
    if (m_loaded)
        return true;
    try {
        const std::vector<float> heights(
            std::size_t(ctb::HeightMesh::kHeightArraySize) * ctb::HeightMesh::kHeightArraySize, 0.0f);
        const ctb::TileCoordinate coordinate(static_cast<std::uint16_t>(m_key.level),
                                             static_cast<std::uint32_t>(m_key.x), static_cast<std::uint32_t>(m_key.y));
        // The flat mesh is encoded and then decoded again, so the buffer, the box and the loaded
        // flag are set by the same code as for a tile from a file.
        const auto tile = ctb::HeightMesh::CreateMeshFromHeights(ctb::TileGrid::GlobalGeodetic(), coordinate, heights);
        const std::vector<unsigned char> bytes = tile->EncodeQuantizedMesh();
        ZKSmartFormat::CZKFTReadBufferInStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        return LoadTerStream(stream);
    } catch (const std::exception&) {
        return false;
    }
}

bool CZKTLCesiumTer::IsLoaded()
{
    return m_loaded;
}

CZKIMBoundingBox CZKTLCesiumTer::GetBox()
{
    return m_box;
}

CZKIMBoundingBox CZKTLCesiumTer::GetDegreeBox()
{
    const IZKTLCesiumEllipsoid* ellipsoid = GetCesiumEllipsoid();
    // The box is held in radians; only this copy is converted.
    return CZKIMBoundingBox(ellipsoid->RadianToDegree(m_box.LowPt()), ellipsoid->RadianToDegree(m_box.HighPt()));
}

double CZKTLCesiumTer::GetGeometricError()
{
    return m_geometricError;
}

// Children are created once, by the first call with `create` set that finds any available; later
// calls return the same array. While it is empty, each such call checks availability again. The
// returned reference is to the node's own array, whose elements the node deletes.
std::vector<IZKTLCesiumTer*>& CZKTLCesiumTer::GetSubTerAry(bool create)
{
    if (!m_children.empty() || !create)
        return m_children;
    const int level = m_key.level + 1;
    // The value is a count, so the deepest level that exists is one less.
    if (level >= m_manager->GetAvailableLevelCount())
        return m_children;
    // Doubling in 64 bits cannot overflow for a 32-bit key. Tile (3, 1) has the children (6, 2),
    // (7, 2), (6, 3) and (7, 3).
    const std::int64_t x = std::int64_t(m_key.x) * 2;
    const std::int64_t y = std::int64_t(m_key.y) * 2;
    const std::int64_t order[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
    for (const auto& xy : order) {
        if (!RangesContain(m_manager->GetAvailableRanges(level), xy[0], xy[1]))
            continue;
        SZKTLCesiumTileKey key;
        key.level = level;
        key.x = static_cast<std::int32_t>(xy[0]);
        key.y = static_cast<std::int32_t>(xy[1]);
        m_children.push_back(new CZKTLCesiumTer(m_manager, key, m_minHeight, m_maxHeight));
    }
    return m_children;
}

SZKTLCesiumTileKey& CZKTLCesiumTer::GetTileKey()
{
    return m_key;
}

std::wstring CZKTLCesiumTer::GetTileFile()
{
    return keyPath(m_key) + L".terrain";
}

// Mirrors y to count rows from the opposite edge: at level 2 there are 4 rows, so y = 1 becomes 4
// - 1 - 1 = 2. Flipping twice gives the original key.
SZKTLCesiumTileKey CZKTLCesiumTer::GetFlipKey()
{
    SZKTLCesiumTileKey flipped = m_key;
    flipped.y = static_cast<std::int32_t>(std::ldexp(1.0, m_key.level) - m_key.y - 1);
    return flipped;
}

IZKTLCesiumTerMgr* CZKTLCesiumTer::GetTerMgr()
{
    return m_manager;
}

SZKTLCesiumTerBuffer& CZKTLCesiumTer::GetTerBuffer()
{
    return m_terBuffer;
}

std::wstring CZKTLCesiumTer::GetImageKey(SZKTLCesiumTileKey key)
{
    return L"wmi/" + keyPath(key);
}

// Clips the node to the area both tiling schemes cover, picks an image level, finds the range of
// image tiles from the north-west to the south-east corner and trims tiles that merely touch the
// border. Each remaining tile yields the rectangle it shares with the node, with texture
// coordinates relative to the image and to the node.
std::vector<SZKTLCesiumLodInfo> CZKTLCesiumTer::GetLodInfo()
{
    const GeographicTilingScheme& geographic = m_manager->GetGeographicScheme();
    const WebMercatorTilingScheme& mercator = m_manager->GetWebMercatorScheme();

    // Used as computed, also where an intersection is empty.
    SZKTLCesiumRect overlap;
    Intersection(geographic.Rectangle(), mercator.Rectangle(), overlap);
    SZKTLCesiumRect part;
    Intersection(m_rect, overlap, part);

    // The node's latitude nearest the equator, where the cosine is largest and the image pixels
    // cover the most ground; 0 when the node straddles the equator.
    const double latitude = m_rect.south > 0 ? m_rect.south : (m_rect.north < 0 ? m_rect.north : 0.0);
    SZKTLCesiumRect world = mercator.Rectangle();
    // An east edge smaller than the west one means the rectangle crosses the antimeridian; adding
    // the period makes its width positive.
    if (world.east < world.west)
        world.east += world.period;
    const int level = imageLevel(world.east - world.west, latitude, m_geometricError);

    // Image rows count from the north, so this corner has the smallest x and y of the range.
    SZKTLCesiumTileKey nw = mercator.PositionToTileXY(CZKIMPosition(part.west, part.north, 0), level);
    SZKTLCesiumTileKey se = mercator.PositionToTileXY(CZKIMPosition(part.east, part.south, 0), level);

    SZKTLCesiumRect node = m_rect;
    if (node.east < node.west)
        node.east += node.period;
    // Edges closer than 1/512 of the node's size count as touching, which absorbs rounding in the
    // computed rectangles.
    const double closeX = (node.east - node.west) / 512;
    const double closeY = (node.north - node.south) / 512;

    // An image tile that only touches the node's border is left out.
    const SZKTLCesiumRect first = mercator.TileXYToRectangle(nw);
    const SZKTLCesiumRect last = mercator.TileXYToRectangle(se);
    // Each condition also requires more than one column or row to be left, so trimming can never
    // empty or invert the range.
    if (std::fabs(first.south - node.north) < closeY && nw.y < se.y)
        ++nw.y;
    if (std::fabs(first.east - node.west) < closeX && nw.x < se.x)
        ++nw.x;
    if (std::fabs(last.west - node.east) < closeX && nw.x < se.x)
        --se.x;
    if (std::fabs(last.north - node.south) < closeY && nw.y < se.y)
        --se.y;

    // Latitude is not linear in the Mercator projection, so the overlaps and texture coordinates
    // below are computed in projected coordinates.
    const SZKTLCesiumRect nodeNative = mercator.RectangleToNativeRectangle(node);
    const SZKTLCesiumRect overlapNative = mercator.RectangleToNativeRectangle(overlap);
    const SZKTLCesiumRect& square = mercator.NativeRectangle();
    // Tiles along each axis: 2 at level 0, doubling per level, so 16 at level 3.
    const double n = std::ldexp(2.0, level);
    const double w = (square.east - square.west) / n;
    const double h = (square.north - square.south) / n;

    std::vector<SZKTLCesiumLodInfo> infos;
    for (std::int32_t x = nw.x; x <= se.x; ++x) {
        for (std::int32_t y = nw.y; y <= se.y; ++y) {
            const double tileWest = std::max(x * w + square.west, overlapNative.west);
            const double tileEast = std::min((x + 1) * w + square.west, overlapNative.east);
            const double tileSouth = std::max(square.north - (y + 1) * h, overlapNative.south);
            const double tileNorth = std::min(square.north - y * h, overlapNative.north);
            // Written as a negation so that a NaN edge is skipped too, along with tiles that
            // clipping leaves without area.
            if (!(tileSouth < tileNorth && tileWest < tileEast))
                continue;
            SZKTLCesiumLodInfo info;
            info.rect.west = std::max(tileWest, nodeNative.west);
            info.rect.south = std::max(tileSouth, nodeNative.south);
            info.rect.east = std::min(tileEast, nodeNative.east);
            info.rect.north = std::min(tileNorth, nodeNative.north);
            // Expresses info.rect as fractions of an outer rectangle, with 0 at its west and south
            // edges; info.rect must be set first. For an outer rectangle from 100 to 300, a west
            // edge at 150 gives (150 - 100) / 200 = 0.25.
            const auto toUv = [&info](SZKTLCesiumRect& uv, double west, double south, double east, double north) {
                uv.east = (info.rect.east - west) / (east - west);
                uv.west = (info.rect.west - west) / (east - west);
                uv.north = (info.rect.north - south) / (north - south);
                uv.south = (info.rect.south - south) / (north - south);
            };
            // The outer rectangle here is the image tile after clipping to the common area, not
            // the full tile.
            toUv(info.imageUv, tileWest, tileSouth, tileEast, tileNorth);
            toUv(info.terUv, nodeNative.west, nodeNative.south, nodeNative.east, nodeNative.north);
            info.imageKey.level = level;
            info.imageKey.x = x;
            info.imageKey.y = y;
            infos.push_back(info);
        }
    }
    return infos;
}

}  // namespace ZKSmartTool
