// The tiles mode of the import walker: the pieces collected during the walk,
// their full and simplified geometry, and the finishing of the tile set.
#include <cmath>

#include "core/db/base/IZKDBComp.h"
#include "core/db/import/CZKDBZkgImportWalker.h"
#include "core/db/import/DensityOctree.h"
#include "core/db/import/ImportPaths.h"
#include "core/db/import/OctreeStage.h"
#include "core/db/model/CZKDBMod.h"
#include "core/db/project/CZKDBProj.h"
#include "core/db/project/CZKDBProjMgr.h"
#include "core/db/providers/CZKDBModZKTileProvider.h"
#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/gis/CZKTLCesiumTileset.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;

namespace {

constexpr std::uint32_t kWholePieceLimit = 70000;
constexpr unsigned kSplitTriangles = 65536;
constexpr double kKeptSide = 256.0;

}  // namespace

// Turns the geometry just gathered in m_matMap into pieces of the current record, then empties the
// maps for the next one. Small geometry is mostly remembered by index and read again later, which
// keeps memory low during the walk.
void CZKDBZkgImportWalker::collectTilePieces()
{
    const std::uint32_t triangles = CountTriangles(m_matMap);
    const CZKIMBoundingBox box = MapBox(m_matMap);
    // Step lines count for the box too, so a record with lines and no triangles still gets a
    // component later.
    if (!box.IsEmpty())
        m_currentRecord->box.AddBox(box);
    if (triangles > 0) {
        SZKDBTilePiece piece;
        piece.record = m_currentRecord;
        piece.box = box;
        piece.geoIndex = m_geoIndex;
        if (triangles <= kWholePieceLimit) {
            piece.triangleCount = triangles;
            piece.area = SumArea(m_matMap);
            // Geometry is kept in memory when there is no reader to fetch it again, or when a
            // square of its area would have a side above 256: an area of 90000 gives 300 and is
            // kept.
            if (std::sqrt(piece.area) > kKeptSide || !m_reader) {
                CZKTLGeoTool::FormMatMapEdge(m_matMap, false);
                piece.keptBatches = m_matMap;
            }
            m_pieces.push_back(std::move(piece));
        } else {
            // Split parts have to keep their batches, since geoIndex names the whole geometry and
            // could not bring back a single part.
            CZKTLGeoTool::FormMatMapEdge(m_matMap, false);
            std::vector<MatMap> parts;
            CZKTLGeoTool::SplitTrangleGetherMatMap(m_matMap, kSplitTriangles, parts);
            for (MatMap& part : parts) {
                SZKDBTilePiece split = piece;
                split.triangleCount = CountTriangles(part);
                split.area = SumArea(part);
                split.keptBatches = std::move(part);
                m_pieces.push_back(std::move(split));
            }
        }
    }
    collectInstancePieces();
    // Both maps must be emptied here, or the next geometry would collect these triangles and
    // placements again.
    m_matMap.clear();
    m_relIncludeMap.clear();
}

// Makes one piece per placement of an included mesh. The mesh itself stays in the include cache;
// the piece holds the reference, the material and the measurements.
void CZKDBZkgImportWalker::collectInstancePieces()
{
    for (const auto& [material, references] : m_relIncludeMap) {
        for (const ZKSmartPyramid::SZKTLRelInclude& reference : references) {
            const auto cached = m_includeCache.meshes.find(reference.guid);
            // A placement whose mesh is not in the cache yields no piece.
            if (cached == m_includeCache.meshes.end())
                continue;
            // Measured once per include, on the untransformed mesh. Includes without triangles are
            // not entered and give no pieces.
            auto entry = m_tileIncludes.find(reference.guid);
            if (entry == m_tileIncludes.end()) {
                SZKDBTileInclude include;
                include.triangleCount = CountTriangles(cached->second);
                if (include.triangleCount == 0)
                    continue;
                include.box = MapBox(cached->second);
                include.area = SumArea(cached->second);
                entry = m_tileIncludes.emplace(reference.guid, std::move(include)).first;
            }
            SZKDBTilePiece piece;
            piece.record = m_currentRecord;
            piece.include = reference;
            piece.material = material;
            piece.triangleCount = entry->second.triangleCount;
            piece.geoIndex = m_geoIndex;
            // Built just to measure box and area after the transform, and then dropped; the
            // triangle count is the same as the include's.
            const MatMap placed = instanceGeometry(piece, cached->second);
            piece.box = MapBox(placed);
            piece.area = SumArea(placed);
            m_currentRecord->box.AddBox(piece.box);
            m_pieces.push_back(std::move(piece));
        }
    }
}

// Places a cached mesh: the placement's material is combined with each material of the mesh, then
// the points are transformed. The cached map stays unchanged, as it serves other placements too.
CZKDBZkgImportWalker::MatMap CZKDBZkgImportWalker::instanceGeometry(const SZKDBTilePiece& piece,
                                                                    const MatMap& cached) const
{
    MatMap out;
    for (const auto& [material, gether] : cached) {
        ZKSmartPyramid::SZKTLMat key = piece.material;
        CZKTLGeoTool::MergeMat(key, material);
        // Different mesh materials can combine to the same key, so batches are merged rather than
        // assigned.
        out[key].Merge(gether);
    }
    // Transforming after the merge moves each batch exactly once.
    for (auto& [material, gether] : out)
        gether.Transform(piece.include.transf);
    return out;
}

// Fetches the full geometry from the first source that applies: the include cache for a placement,
// the kept batches, or a fresh read by geoIndex. On failure out is left as it came in, so callers
// pass an empty map and see a piece without triangles.
void CZKDBZkgImportWalker::GetPieceGeometry(const SZKDBTilePiece& piece, MatMap& out)
{
    if (piece.IsInstance()) {
        const auto cached = m_includeCache.meshes.find(piece.include.guid);
        if (cached != m_includeCache.meshes.end())
            out = instanceGeometry(piece, cached->second);
        return;
    }
    if (!piece.keptBatches.empty()) {
        out = piece.keptBatches;
        return;
    }
    const ZKSmartZkg::SZKLGZkgComp& comp = piece.record->comp;
    if (!m_reader || piece.geoIndex < 0 || piece.geoIndex >= static_cast<std::int32_t>(comp.geos.size()))
        return;
    // A copy is changed, because the record's attributes are shared by all of its pieces.
    ZKSmartZkg::SZKLGZkgAttr attr = comp.attr;
    CZKTLGeoTool::MergeZkgAttr(attr, comp.overrideAttr);
    ZKSmartZkg::SZKLGZkgGeo geo;
    {
        // The reader is shared, so one thread reads at a time; the lock ends before the costly
        // extraction.
        std::lock_guard<std::mutex> lock(m_readerMutex);
        if (!m_reader->GetGeoByIndex(comp.geos[piece.geoIndex].index, geo))
            return;
    }
    ZKSmartPyramid::AttrGeoMap local;
    CZKTLGeoTool::HandleGeoExtract(attr, geo, local, CZKIMTransf());
    // After the walk the texture cache holds every texture that could be
    // written, and the includes only place instances, which a piece does not
    // keep: the conversion needs neither the reader nor the caches' changes.
    MatMap converted;
    bool fromCache = false;
    {
        // A shared lock is enough for reading the texture cache and lets several pieces be
        // converted at once.
        std::shared_lock<std::shared_mutex> lock(m_cacheMutex);
        fromCache = CZKTLGeoTool::CvtAttrMapToMatMapFromCache(ZKSmartZkg::SZKLGZkgAttr(), local, converted,
                                                              m_textureCache, m_reorient);
    }
    if (!fromCache) {
        // A texture the walk could not write is tried again, as the walk did.
        converted.clear();
        ZKSmartPyramid::InstanceMap scratch;
        // This path uses the reader and changes the caches, so it holds both locks. Code that
        // takes both must keep this order, reader before cache, or two threads could block each
        // other.
        std::lock_guard<std::mutex> reading(m_readerMutex);
        std::unique_lock<std::shared_mutex> caching(m_cacheMutex);
        CZKTLGeoTool::CvtAttrMapToMatMap(ZKSmartZkg::SZKLGZkgAttr(), local, converted, scratch, m_reader,
                                         m_textureCache, m_includeCache, m_includeGeoMap, m_reorient);
    }
    CZKTLGeoTool::FormMatMapEdge(converted, false);
    out = std::move(converted);
}

// Builds up to `level` entries, each made from the one before it: entry 0 is one level coarser
// than the target, the last belongs to level 0. The geometry comes by value and serves as the
// working copy.
void CZKDBZkgImportWalker::BuildLodChain(std::uint32_t triangles, double area, std::uint32_t level, MatMap geometry,
                                         std::vector<SZKDBLodLevel>& out) const
{
    if (geometry.empty() || level < 1)
        return;
    const std::int64_t minLevel = m_options.minTileLevel;
    double ratio = triangles < 200 ? 0.5 : 0.25;
    bool simplify = true;
    double prevArea = area;
    std::uint32_t tris = triangles;
    double current = area;
    // Changes geometry, count and area together, so the three always describe the same state. The
    // returned value is compared with 0.8 below to see whether the step reduced enough.
    const auto simplifyWith = [&](double fraction) {
        const double reached = CZKTLGeoTool::DealSimpMatMap(geometry, fraction);
        CZKTLGeoTool::FormMatMapEdge(geometry, false);
        tris = CountTriangles(geometry);
        current = SumArea(geometry);
        return reached;
    };
    // Signed, so that the count can pass below zero and end the loop.
    for (std::int64_t k = std::int64_t{level} - 1; k >= 0; --k) {
        bool simplified = false;
        if (simplify) {
            const MatMap backup = geometry;
            const std::uint32_t backupTris = tris;
            const double backupArea = current;
            const auto restore = [&] {
                geometry = backup;
                tris = backupTris;
                current = backupArea;
            };
            // Every k is below level, so the first condition holds whenever the second does: a
            // piece whose level equals minTileLevel uses 0.9 for its whole chain.
            const double keep = (k <= minLevel - 1 && minLevel == std::int64_t{level}) ? 0.9 : 0.8;
            // Compares with the previous entry. With 0.8 the absolute limit takes over above an
            // area of 320: from 1000, anything under 936 is refused, although 800 would meet the
            // share.
            const auto tooLossy = [&] { return current < keep * prevArea || prevArea - current > 64.0; };
            const double reached = simplifyWith(ratio);
            // Hardly reduced: the step is undone and the coarser levels repeat this geometry
            // without further attempts.
            if (reached > 0.8) {
                restore();
                simplify = false;
            } else if (tooLossy()) {
                restore();
                // A strong reduction that lost too much area is tried once more from the backup at
                // the milder ratio of 0.5.
                if (ratio < 0.5 && simplifyWith(0.5) <= 0.8 && !tooLossy()) {
                    simplified = true;
                } else {
                    // The second attempt changed the geometry again. At a ratio of 0.5 it did not
                    // run, and the first restore still stands.
                    if (ratio < 0.5)
                        restore();
                    simplify = false;
                }
            } else {
                simplified = true;
            }
        }
        // Small geometry that cannot be simplified ends its chain while still finer than level 4.
        // A level 8 piece of area 1.5 failing at k = 7 gets no entry, so WriteNodeTile shows it
        // just at its own level.
        if (!simplified && k > 4 && current < 2.0)
            break;
        // Pushed even when unchanged, because readers find an entry by its distance from the
        // target level.
        out.push_back(SZKDBLodLevel{geometry, tris, current});
        ratio = tris < 200 ? 0.5 : 0.125;
        prevArea = current;
    }
}

// Appends the full geometry and then its coarser versions, placed if the piece is an instance.
// Expects an empty out.
void CZKDBZkgImportWalker::GetPieceLodAry(const SZKDBTilePiece& piece, std::vector<MatMap>& out)
{
    out.emplace_back();
    GetPieceGeometry(piece, out.back());
    const std::vector<SZKDBLodLevel>* levels = &piece.levelList;
    if (piece.IsInstance()) {
        const auto include = m_tileIncludes.find(piece.include.guid);
        if (include == m_tileIncludes.end())
            return;
        levels = &include->second.levelList;
    }
    for (const SZKDBLodLevel& level : *levels) {
        // Limits the result to level + 1 entries: a level 3 piece gives at most the versions for
        // levels 3, 2, 1 and 0.
        if (out.size() > piece.level)
            return;
        out.push_back(piece.IsInstance() ? instanceGeometry(piece, level.batches) : level.batches);
    }
}

// The lock allows tiles written on different threads to report their files at the same time.
void CZKDBZkgImportWalker::AddSavedFiles(const std::set<std::wstring>& files)
{
    std::lock_guard<std::mutex> lock(m_savedFilesMutex);
    m_savedFiles.insert(files.begin(), files.end());
}

// Records without any geometry get no component, and their created pointer stays unset.
// m_recordMap keeps addresses into m_records, so that container must not be rearranged afterwards.
void CZKDBZkgImportWalker::makeTileComponents()
{
    for (SZKDBCompRecord& record : m_records) {
        if (record.box.IsEmpty())
            continue;
        IZKDBComp* comp = createComp(record.comp);
        ZKSmartPyramid::SZKTLBorderInfo border;
        CZKTLGeoTool::GetBoxBorderInfo(record.box, CZKIMTransf(), border);
        comp->SetBorderInfo(border);
        record.created = comp;
        m_recordMap[comp->GetGuid()] = &record;
    }
}

// Components come first, since grouping reads a parameter from them and the tile content needs
// their GUIDs. One octree stage runs per linked file, all filling the same node map, and the root
// tileset is written from the final map.
void CZKDBZkgImportWalker::FinishTiles()
{
    makeTileComponents();
    // The map is ordered by file id, so the same set of ids gets the same group indexes again.
    std::map<std::wstring, std::vector<SZKDBTilePiece*>> groups;
    for (SZKDBTilePiece& piece : m_pieces) {
        if (piece.record->created)
            groups[piece.record->created->GetParam(L"Param_LinkedFileId")].push_back(&piece);
    }
    // Nothing to show is no failure: no tileset and no provider are made.
    if (groups.empty())
        return;
    SZKDBNodeMap groupMap;
    std::int32_t groupIndex = 0;
    for (const auto& [linkedFile, pieces] : groups)
        RunOctreeStage(*this, pieces, groupIndex++, groupMap, m_tileRoots);
    SZKDBNodeMap upperMap;
    // Up to four nodes hang directly below the root tile; more are first gathered by the upper
    // tree.
    const bool upper = groupMap.size() > 4;
    if (upper)
        RunUpperTree(*this, groupMap, m_tileRoots, upperMap);
    writeRootTileset(upper ? upperMap : groupMap);
}

void CZKDBZkgImportWalker::writeRootTileset(const SZKDBNodeMap& finalMap)
{
    ZKSmartTool::CZKTLCesiumTileset tileset;
    ZKSmartTool::CZKTLCesiumTile& root = tileset.GetRootTile();
    CZKIMBoundingBox box;
    // Negative means that no child has been taken yet; the first tile with content sets it.
    double firstChildError = -1.0;
    for (const auto& [node, entry] : finalMap) {
        const ZKSmartTool::CZKTLCesiumTile& tile = entry.part.contentTile;
        if (tile.GetSubTileAry().empty() && tile.GetContentUri().empty())
            continue;
        root.AddSubTile(tile);
        box.AddBox(tile.GetBox());
        if (firstChildError < 0.0)
            firstChildError = tile.GetGeometricError();
    }
    // The box grows just with tiles that have content, so an empty one means that no node wrote
    // anything.
    if (box.IsEmpty()) {
        m_failure = L"the tiles could not be written";
        return;
    }
    root.SetBox(box);
    const double spread = box.LowPt().DistToPt(box.HighPt()) / 8.0;
    // An eighth of the diagonal, but at least twice the first child's error: a diagonal of 1000
    // gives 125, and a child error of 110.85 raises it to 221.7.
    root.SetGeometricError(firstChildError >= 0.0 ? std::max(spread, 2.0 * firstChildError) : spread);
    root.EnableReplaceRefine(true);
    const std::wstring file = m_outDir + L"tileset.json";
    if (!tileset.SaveFile(file)) {
        m_failure = L"the tileset \"" + file + L"\" could not be written";
        return;
    }
    m_savedFiles.insert(file);
    // Comes after the save because the provider is pointed at the file on disk.
    addTileProvider();
}

// Registers the tileset as a model of the project, with a path relative to the project's resource
// root and the bounds of the whole import.
void CZKDBZkgImportWalker::addTileProvider()
{
    auto provider = std::make_unique<CZKDBModZKTileProvider>(m_project);
    if (!provider->SetTilesetPath(RelativeToRoot(m_project->GetResMgr()->GetRootDir(), m_outDir + L"tileset.json"))) {
        m_failure = L"the written tileset cannot be read back";
        return;
    }
    provider->SetValue(L"Param_ImportSrcType", m_sourceType);
    ZKSmartPyramid::SZKTLBorderInfo border;
    CZKTLGeoTool::GetBoxBorderInfo(m_totalBox, CZKIMTransf(), border);
    provider->SetBorderInfo(border);
    // Until here the unique_ptr frees the provider on the early return; from now on the raw
    // pointer belongs with the project's owner.
    CZKDBMod* mod = provider.release();
    m_project->GetOwner()->AddMod(m_project, mod);
    m_createdMods.insert(mod);
}

}  // namespace ZKSmartDB
