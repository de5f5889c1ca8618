/*
 * Flattens a nested geometry into a map from attributes to triangle sets, line segments and
 * includes. HandleGeoExtract walks down through face groups and sub-geometries, merging attributes
 * and composing transforms on the way, and leaves includes unresolved with their placement.
 * ExtractAttrGeoMapInclude must follow to replace those includes with their content, loading each
 * through the reader and keeping it in a map that callers can pass on; FlattenWithIncludes runs
 * both steps in order. Triangle sets are joined only with sets of the same layout flag. The last
 * two functions project points onto the XY plane.
 */
#include <algorithm>
#include <map>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "platform/geomodel/CZKIMCurveAlgorithm.h"
#include "platform/geomodel/CZKIMMeshShellAlgorithm.h"

using ZKIM::ALGORITHM::CZKIMCurveAlgorithm;
using ZKIM::ALGORITHM::CZKIMMeshShellAlgorithm;
using ZKIM::GeometryModelResource::CZKIMShell;
using ZKIM::GeometryModelResource::CZKIMVisualShell;
using ZKIM::GeometryModelResource::SZKIMColour;
using ZKIM::GeometryPrimitiveResource::CZKIMLineSegment;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline;
using ZKIM::GeometryPrimitiveResource::CZKIMPolyline3D;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMTransf;
using ZKSmartPyramid::AttrGeoMap;
using ZKSmartPyramid::IncludeGeoMap;
using ZKSmartZkg::CZKLGBlockReader;
using ZKSmartZkg::SZKLGZkgAttr;
using ZKSmartZkg::SZKLGZkgGeo;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

// A closing point within this distance of the first one closes the polyline.
constexpr double kClosingDistance = 0.001;

using LayoutBatches = std::map<std::uint8_t, SZKLGZkgGeoTrangle>;

void addToBatches(LayoutBatches& batches, const SZKLGZkgGeoTrangle& set)
{
    // Without this check an empty set would create a batch, and HandleGeoExtract, which tests
    // whether there are batches, would add an entry with nothing in it.
    if (set.IsEmpty())
        return;
    batches[set.GetAttrFlag()].Append(set);
}

// Appends to the set of the same layout, or adds the set when there is none.
void appendByLayout(std::vector<SZKLGZkgGeoTrangle>& sets, const SZKLGZkgGeoTrangle& set)
{
    const std::uint8_t flag = set.GetAttrFlag();
    for (SZKLGZkgGeoTrangle& existing : sets) {
        if (existing.GetAttrFlag() == flag) {
            existing.Append(set);
            return;
        }
    }
    sets.push_back(set);
}

// Carries triangles and line segments alone. This suffices for resolveIncludes, whose sources have
// their includes resolved and their other shapes already turned into these two forms.
void appendContent(SZKLGZkgGeo& target, const SZKLGZkgGeo& source)
{
    for (const SZKLGZkgGeoTrangle& set : source.trangles)
        appendByLayout(target.trangles, set);
    target.lineSegments.insert(target.lineSegments.end(), source.lineSegments.begin(), source.lineSegments.end());
}

// Triangles of a shell with its texture coordinates; empty when the face list is malformed.
SZKLGZkgGeoTrangle triangulateVisualShell(const CZKIMVisualShell& shell)
{
    SZKLGZkgGeoTrangle set;
    // Positions are filled only after the conversion succeeded; HandleGeoExtract relies on this
    // when it tests them to skip a face group.
    if (!CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(shell.GetPoints(), shell.GetFacesIndex(), set.indices))
        return set;
    set.positions = shell.GetPoints();
    set.uvs = shell.GetUVs();
    return set;
}

// Overlay of a face group: its material when it has texture coordinates, else its colour.
SZKLGZkgAttr faceGroupOverlay(const ZKIM::GeometryModelResource::CZKIMVisualPolyFaceMesh& mesh, int group,
                              const SZKLGZkgGeoTrangle& set)
{
    SZKLGZkgAttr overlay;
    std::wstring material;
    SZKIMColour colour;
    // A material counts only with one texture coordinate per position. Otherwise the group falls
    // through to its colour, and with neither the overlay stays as constructed.
    if (mesh.GetShellMaterial(group, material) && set.uvs.size() == set.positions.size()) {
        overlay.flags = SZKLGZkgAttr::kTexture;
        overlay.texture = material;
    } else if (mesh.GetShellColour(group, colour)) {
        overlay.flags = SZKLGZkgAttr::kColor;
        // An alpha of 0 is read as opaque and becomes 255, while 128 stays 128.
        overlay.color = ZKSmartZkg::SZKLGZkgClr(colour.r, colour.g, colour.b, colour.a == 0 ? 255 : colour.a);
    }
    return overlay;
}

void appendSegments(const std::vector<CZKIMPosition>& points, std::vector<CZKIMLineSegment>& segments)
{
    // Starting at 1 joins each point to the one before: four points give three segments, and one
    // or no point gives none.
    for (std::size_t i = 1; i < points.size(); ++i)
        segments.emplace_back(points[i - 1], points[i]);
}

// Reduces lines, arcs, bounding arcs and polylines to plain segments, with arcs approximated by
// the points of BreakArcToPtVec.
std::vector<CZKIMLineSegment> collectSegments(const SZKLGZkgGeo& geo)
{
    std::vector<CZKIMLineSegment> segments = geo.lineSegments;
    for (const auto* arcs : {&geo.arcs, &geo.boundArcs})
        for (const auto& arc : *arcs) {
            std::vector<CZKIMPosition> points;
            CZKIMCurveAlgorithm::BreakArcToPtVec(arc, points);
            appendSegments(points, segments);
        }
    // The index runs over the number of points, and the result of GetSegByIndex decides whether
    // there is a segment at that index.
    for (const CZKIMPolyline3D& polyline : geo.polylines)
        for (int i = 0; i < polyline.CountOfPoint(); ++i) {
            CZKIMLineSegment segment;
            if (polyline.GetSegByIndex(i, segment))
                segments.push_back(segment);
        }
    return segments;
}

// The triangle sets of the geometry itself, by layout, moved by `transf`.
LayoutBatches collectOwnTriangles(const SZKLGZkgGeo& geo, const CZKIMTransf& transf)
{
    std::vector<SZKLGZkgGeoTrangle> sets;
    CZKIMShell joined;
    // Shells and meshes are joined first, so they give a single triangle set. A mesh that cannot
    // be converted is left out and the rest goes on.
    for (const CZKIMShell& shell : geo.shells)
        joined.AddShell(shell);
    for (const auto& mesh : geo.meshes) {
        CZKIMShell shell;
        if (CZKIMMeshShellAlgorithm::MeshToShell(mesh, shell))
            joined.AddShell(shell);
    }
    if (!joined.IsEmpty()) {
        SZKLGZkgGeoTrangle set;
        if (CZKIMMeshShellAlgorithm::CvtShellToTrangleAry(joined, set.indices)) {
            set.positions = joined.GetPoints();
            sets.push_back(std::move(set));
        }
    }
    for (const auto& pipe : geo.pipes) {
        SZKLGZkgGeoTrangle set;
        if (!CZKTLGeoTool::GenerateGeoPipeMesh(pipe, set, false))
            continue;
        // The generated pipe set gets its normals here, before the layout flag is read, so that
        // the flag describes the finished set.
        CZKTLGeoTool::GenerateGeoTrangleNormal(set);
        sets.push_back(std::move(set));
    }
    sets.insert(sets.end(), geo.trangles.begin(), geo.trangles.end());
    for (const CZKIMVisualShell& shell : geo.visualShells)
        sets.push_back(triangulateVisualShell(shell));

    LayoutBatches batches;
    const bool move = !transf.identity();
    // The sets are copies, so moving them leaves the source geometry untouched. Each is moved
    // before it is joined, since a batch mixes sets from different shapes.
    for (SZKLGZkgGeoTrangle& set : sets) {
        if (move)
            set.Transform(transf);
        addToBatches(batches, set);
    }
    return batches;
}

// Resolves the includes of `map`; `chain` holds the identifications being
// resolved above this call, so that an include of itself ends the recursion.
void resolveIncludes(AttrGeoMap& map, CZKLGBlockReader* reader, IncludeGeoMap& includeGeos,
                     const CZKIMTransf& transf, std::vector<std::wstring>& chain)
{
    const bool move = !transf.identity();
    // Included content is collected apart from the map being iterated. Added directly, it could be
    // visited by this same loop and moved a second time.
    AttrGeoMap resolved;
    for (auto& [attr, geo] : map) {
        if (move) {
            for (SZKLGZkgGeoTrangle& set : geo.trangles)
                set.Transform(transf);
            for (CZKIMLineSegment& segment : geo.lineSegments)
                segment.TransformBy(transf);
        }
        for (const auto& include : geo.includes) {
            // The chain covers the current path only, so the same include may appear side by side.
            // If A includes B and B includes A, the chain is A, B when the inner A is met, and
            // that one is skipped.
            if (std::find(chain.begin(), chain.end(), include.identification) != chain.end())
                continue;
            auto stored = includeGeos.find(include.identification);
            if (stored == includeGeos.end()) {
                SZKLGZkgGeo loaded;
                // An include that cannot be loaded, or that flattens to nothing, is dropped
                // without being stored, so a later include of it tries again.
                if (reader == nullptr || !reader->GetGeoByIdentification(include.identification, loaded))
                    continue;
                AttrGeoMap flattened;
                // Flattened with default attributes and no placement, because the stored result is
                // shared by includes that differ in both. Its own nested includes remain
                // unresolved in it.
                CZKTLGeoTool::HandleGeoExtract(SZKLGZkgAttr(), loaded, flattened, CZKIMTransf());
                if (flattened.empty())
                    continue;
                stored = includeGeos.emplace(include.identification, std::move(flattened)).first;
            }
            // Works on a copy, as the recursion moves the content and clears its includes; the
            // stored entry must stay unplaced for the next use.
            AttrGeoMap placed = stored->second;
            chain.push_back(include.identification);
            // The include's transform stands on the left of the outer one, the same order as in
            // HandleGeoExtract.
            resolveIncludes(placed, reader, includeGeos, include.transf * transf, chain);
            chain.pop_back();
            for (const auto& [innerAttr, innerGeo] : placed) {
                // The including entry's attributes are the base and the included ones are merged
                // onto them, so one include can spread over several keys.
                SZKLGZkgAttr key = attr;
                CZKTLGeoTool::MergeZkgAttr(key, innerAttr);
                appendContent(resolved[key], innerGeo);
            }
        }
        // Cleared even where an include was skipped, so a second pass over the map does not place
        // the content again.
        geo.includes.clear();
    }
    for (const auto& [attr, geo] : resolved)
        appendContent(map[attr], geo);
}

}  // namespace

// Appends the sets as they are, without joining equal layouts. Source and target must be different
// objects, because a vector cannot insert a range of itself.
void CZKTLGeoTool::MergeZkgGeo(SZKLGZkgGeo& target, const SZKLGZkgGeo& source)
{
    target.trangles.insert(target.trangles.end(), source.trangles.begin(), source.trangles.end());
    target.pipes.insert(target.pipes.end(), source.pipes.begin(), source.pipes.end());
    target.includes.insert(target.includes.end(), source.includes.begin(), source.includes.end());
}

// Adds to the map, which may already hold entries from other calls. A geometry with no triangles,
// segments or includes of its own creates no entry.
void CZKTLGeoTool::HandleGeoExtract(const SZKLGZkgAttr& attr, const SZKLGZkgGeo& geo, AttrGeoMap& map,
                                    const CZKIMTransf& transf)
{
    SZKLGZkgAttr working = attr;
    CZKIMTransf placement = transf;
    // The transform moves from the attributes into the placement. Geometries that differ only in
    // it then share a key, and deeper levels, which inherit these attributes, do not apply it
    // twice.
    if (working.flags & SZKLGZkgAttr::kTransf) {
        placement = working.transf * transf;
        working.flags &= static_cast<std::uint16_t>(~SZKLGZkgAttr::kTransf);
        working.transf = CZKIMTransf();
    }

    for (const auto& mesh : geo.polyFaceMeshes) {
        const auto& groups = mesh.GetFacesIndex();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            SZKLGZkgGeo part;
            part.trangles.push_back(triangulateVisualShell(groups[i]));
            if (part.trangles.back().positions.empty())
                continue;
            SZKLGZkgAttr groupAttr = working;
            MergeZkgAttr(groupAttr, faceGroupOverlay(mesh, static_cast<int>(i), part.trangles.back()));
            // Recursing with a geometry of one triangle set gives each face group its own key.
            // That geometry has no meshes or sub-geometries, so the recursion stops one level
            // down.
            HandleGeoExtract(groupAttr, part, map, placement);
        }
    }
    for (const auto& sub : geo.subGeos) {
        SZKLGZkgAttr subAttr = working;
        // If the merge brings in a transform of the sub-geometry, the recursive call composes it
        // with the placement passed here.
        MergeZkgAttr(subAttr, sub.attr);
        HandleGeoExtract(subAttr, sub.geo, map, placement);
    }

    const LayoutBatches batches = collectOwnTriangles(geo, placement);
    const std::vector<CZKIMLineSegment> segments = collectSegments(geo);
    if (batches.empty() && segments.empty() && geo.includes.empty())
        return;
    SZKLGZkgGeo& entry = map[working];
    for (auto include : geo.includes) {
        // The include is not loaded here; it takes the placement along, and resolveIncludes
        // applies it to the content later.
        include.transf = include.transf * placement;
        entry.includes.push_back(std::move(include));
    }
    // Several sub-geometries can share one key, so the batches are joined to sets already in the
    // entry.
    for (const auto& batch : batches)
        appendByLayout(entry.trangles, batch.second);
    entry.lineSegments.insert(entry.lineSegments.end(), segments.begin(), segments.end());
}

// The transform also moves the triangles and segments already in the map, so content that is in
// place needs the identity. The stored includes are keyed by identification alone; share that map
// only between calls whose identifications mean the same geometry.
void CZKTLGeoTool::ExtractAttrGeoMapInclude(AttrGeoMap& map, CZKLGBlockReader* reader, IncludeGeoMap& includeGeos,
                                            const CZKIMTransf& transf)
{
    std::vector<std::wstring> chain;
    resolveIncludes(map, reader, includeGeos, transf, chain);
}

AttrGeoMap CZKTLGeoTool::FlattenWithIncludes(const SZKLGZkgAttr& attr, const SZKLGZkgGeo& geo,
                                             CZKLGBlockReader* reader, IncludeGeoMap& includeGeos)
{
    const CZKIMTransf identity;
    AttrGeoMap flattened;
    HandleGeoExtract(attr, geo, flattened, identity);
    // The first step has already placed everything, hence the identity. With a null reader,
    // includes not yet in includeGeos are dropped.
    ExtractAttrGeoMapInclude(flattened, reader, includeGeos, identity);
    return flattened;
}

// Height is dropped before insertion, so (1, 2, 0) and (1, 2, 5) both go in as (1, 2, 0). Line
// segments and unresolved includes contribute no points.
void CZKTLGeoTool::GetAttrMapAllPtSet(const AttrGeoMap& map, std::set<CZKIMPosition>& points)
{
    for (const auto& entry : map)
        for (const SZKLGZkgGeoTrangle& set : entry.second.trangles)
            for (const CZKIMPosition& p : set.positions)
                points.insert(CZKIMPosition(p.GetX(), p.GetY(), 0.0));
}

void CZKTLGeoTool::CvtPoly3DToPoly(const CZKIMPolyline3D& source, CZKIMPolyline& target)
{
    const int n = source.CountOfPoint();
    // The target may already hold points; the closing test must compare with the first point added
    // here, not with point 0.
    const int firstAdded = target.CountOfPoint();
    for (int i = 0; i < n; ++i) {
        const CZKIMPosition p = source.GetPointAt(i);
        const CZKIMPosition flat(p.GetX(), p.GetY(), 0.0);
        const bool last = i == n - 1;
        // Drops a last point that repeats the first and sets the closed flag instead: (0,0),
        // (1,0), (1,1), (0,0) becomes three points, closed. Requiring i >= 3 keeps at least three
        // points. The distance is measured after flattening, so ends at different heights can
        // close too.
        if (i >= 3 && last && target.GetPointAt(firstAdded).DistToPt(flat) < kClosingDistance) {
            target.SetClosedFlag(true);
            break;
        }
        target.AddPoint(flat, 0.0);
    }
    // A flag that is already set, by the loop or before the call, is not reset by an open source.
    if (!target.GetClosedFlag())
        target.SetClosedFlag(source.GetClosedFlag());
}
