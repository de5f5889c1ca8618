/*
 * Thins out the triangles of a material map in place. DealSimpMatMap loads the map into a quadric
 * simplifier, runs either the lossless or the target-count pass and writes the survivors back over
 * the map. The simplifier knows a material only by its number, which both ends use as an index
 * into one shared list of materials. Corners are welded on the same grid both times: by position
 * alone on the way in, and also by texture coordinates and batch id on the way out. When nothing
 * is loaded or almost nothing survives, the map stays as it was.
 */
#include <unordered_map>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/CZKTLQuadricSimplifier.h"
#include "core/tool/geometry/detail/GridKey.h"
#include "core/tool/util/CZKTLStrTool.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartTool::CZKTLQuadricSimplifier;
using ZKSmartTool::detail::GridKey;
using ZKSmartTool::detail::GridKeyHash;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

// Corners that fall into the same cell of this size count as one vertex; coordinates are in
// metres, so a cell is one micrometre wide.
constexpr double kWeldCell = 1e-6;

using PositionKey = GridKey<3>;
// Position, has-texture, u, v (0 without texture) and batch id.
using VertexKey = GridKey<7>;

bool triangleInRange(const SZKLGZkgGeoTrangle& set, std::size_t first)
{
    for (std::size_t k = 0; k < 3; ++k) {
        const std::int32_t i = set.indices[first + k];
        // With 4 positions, both -1 and 4 reject the whole triangle.
        if (i < 0 || static_cast<std::size_t>(i) >= set.positions.size())
            return false;
    }
    return true;
}

// Loads every triangle of the map; vertices are welded per material, so material boundaries are borders.
void loadMap(const ZKSmartPyramid::MatMap& map, CZKTLQuadricSimplifier& simplifier, std::vector<SZKTLMat>& materials)
{
    for (const auto& [mat, batch] : map) {
        // The returned number must equal the position of `mat` in `materials`, because rebuildMap
        // looks the material up by it. The new GUID gives each map entry a name of its own.
        const std::int32_t material =
            simplifier.AddMaterial(CZKTLStrTool::CvtWStrToUtf8(CZKTLStrTool::GetNewWGuid()));
        materials.push_back(mat);
        // Shared by all layouts of the batch, so triangles with and without texture coordinates
        // still meet at common vertices.
        std::unordered_map<PositionKey, std::int32_t, GridKeyHash> vertexTable;
        for (const auto& [flag, set] : batch.trangleMap) {
            // The flag alone is not enough: uvs is read with position indices below, so it needs
            // one element per position.
            const bool withUvs = (flag & SZKLGZkgGeoTrangle::kUvs) && set.uvs.size() == set.positions.size();
            const bool withBatchIds =
                (flag & SZKLGZkgGeoTrangle::kBatchIds) && set.batchIds.size() == set.positions.size();
            // Leftover indices that form no full triangle are ignored: with 7 indices, `first`
            // takes only 0 and 3.
            for (std::size_t first = 0; first + 2 < set.indices.size(); first += 3) {
                if (!triangleInRange(set, first))
                    continue;
                CZKTLQuadricSimplifier::STriangleData data;
                data.material = material;
                data.withUvs = withUvs;
                std::int32_t corners[3] = {0, 0, 0};
                for (std::size_t k = 0; k < 3; ++k) {
                    const std::int32_t index = set.indices[first + k];
                    const CZKIMPosition& p = set.positions[index];
                    PositionKey key;
                    ZKSmartTool::detail::setPositionCells(key.cells.data(), p, kWeldCell);
                    auto it = vertexTable.find(key);
                    // The first corner seen in a cell supplies the exact position; later ones
                    // reuse its vertex.
                    if (it == vertexTable.end())
                        it = vertexTable.emplace(key, simplifier.AddVertex({p.GetX(), p.GetY(), p.GetZ()})).first;
                    corners[k] = it->second;
                    if (withUvs)
                        data.uvs[k] = {set.uvs[index].u, set.uvs[index].v};
                    // A triangle carries a single batch id, the first among its corners that is
                    // not -1: corners with -1, 7 and 9 give 7.
                    if (data.batchId == -1 && withBatchIds)
                        data.batchId = set.batchIds[index];
                }
                simplifier.AddTriangle(corners[0], corners[1], corners[2], data);
            }
        }
    }
}

// Writes the surviving triangles back, one triangle set per material and layout.
void rebuildMap(const CZKTLQuadricSimplifier& simplifier, const std::vector<SZKTLMat>& materials,
                ZKSmartPyramid::MatMap& map)
{
    // `materials` holds copies, so the keys needed below outlive the clearing.
    map.clear();
    // Indices are local to one triangle set, hence one table per material and layout.
    std::map<std::pair<std::int32_t, std::uint8_t>, std::unordered_map<VertexKey, std::int32_t, GridKeyHash>> tables;
    const auto& vertices = simplifier.GetVertices();
    for (const auto& triangle : simplifier.GetTriangles()) {
        const std::int32_t material = simplifier.GetMaterial(triangle);
        if (material < 0 || static_cast<std::size_t>(material) >= materials.size())
            continue;
        const bool withUvs = simplifier.HasUvs(triangle);
        const std::int32_t batchId = simplifier.GetBatchId(triangle);
        std::uint8_t flag = batchId >= 0 ? SZKLGZkgGeoTrangle::kBatchIds : 0;
        if (withUvs)
            flag |= SZKLGZkgGeoTrangle::kUvs;
        SZKLGZkgGeoTrangle& set = map[materials[material]].trangleMap[flag];
        auto& table = tables[{material, flag}];
        for (int k = 0; k < 3; ++k) {
            const auto& p = vertices[triangle.v[k]].p;
            VertexKey key;
            ZKSmartTool::detail::setPositionCells(key.cells.data(), CZKIMPosition(p.x, p.y, p.z), kWeldCell);
            if (withUvs) {
                key.cells[3] = 1.0;
                key.cells[4] = ZKSmartTool::detail::gridCell(simplifier.GetUv(triangle, k).u, kWeldCell);
                key.cells[5] = ZKSmartTool::detail::gridCell(simplifier.GetUv(triangle, k).v, kWeldCell);
            }
            // The id is stored per vertex, so a corner shared by batches 7 and 8 has to become two
            // vertices.
            key.cells[6] = batchId;
            // The size before the push is the new vertex's index, 4 when 4 positions are stored.
            // uvs and batchIds grow in the same step, which keeps one element per position.
            const auto [it, added] = table.emplace(key, static_cast<std::int32_t>(set.positions.size()));
            if (added) {
                set.positions.emplace_back(p.x, p.y, p.z);
                if (withUvs)
                    set.uvs.push_back({simplifier.GetUv(triangle, k).u, simplifier.GetUv(triangle, k).v});
                if (batchId >= 0)
                    set.batchIds.push_back(batchId);
            }
            set.indices.push_back(it->second);
        }
    }
}

}  // namespace

double CZKTLGeoTool::DealSimpMatMap(ZKSmartPyramid::MatMap& map, double fraction)
{
    CZKTLQuadricSimplifier simplifier;
    std::vector<SZKTLMat> materials;
    loadMap(map, simplifier, materials);
    // Counted in the simplifier, so triangles skipped while loading do not lower the returned
    // ratio.
    const auto loaded = static_cast<std::int32_t>(simplifier.GetTriangles().size());
    if (loaded == 0)
        return 1.0;

    // Zero or less selects the lossless pass. Otherwise the target is rounded down, 1001 triangles
    // at 0.5 giving 500; a fraction of 1 or more, or NaN, asks for the full count.
    if (fraction <= 0.0)
        simplifier.SimplifyLossless();
    else
        simplifier.Simplify(static_cast<std::int32_t>(loaded * (fraction < 1.0 ? fraction : 1.0)), 3.0);

    const double reached =
        static_cast<double>(static_cast<std::int32_t>(simplifier.GetTriangles().size())) / static_cast<double>(loaded);
    // Returning before rebuildMap keeps the original triangles when the simplifier has removed
    // practically all of them.
    if (reached < 1e-6)
        return 1.0;
    rebuildMap(simplifier, materials, map);
    return reached;
}
