/*
 * Weighs triangle and step line batches and cuts them into pieces near a limit given in vertices,
 * triangles or weight units. Sets that fit are copied whole; a larger one goes triangle by
 * triangle through a cutter that collects the vertices used and renumbers them for the piece,
 * leaving the remainder open for what follows. Step lines come last and fill what is left of the
 * budget. A piece is closed by the element that takes it past the budget, so it can exceed the
 * limit by that element.
 */
#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/tool/geometry/CZKTLGeoTool.h"

using ZKSmartPyramid::MatMap;
using ZKSmartPyramid::SurfaceMap;
using ZKSmartPyramid::SZKTLStepLine;
using ZKSmartPyramid::SZKTLTrangleGether;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

template <typename T>
bool hasOnePer(const std::vector<T>& values, std::size_t count)
{
    return values.size() == count;
}

// Cuts a triangle set into ranges of whole triangles. The vertices used since
// the last cut are collected; moving the range renumbers them in ascending
// order of their ids. Triangles naming a missing vertex are dropped.
class TriangleRangeCutter
{
public:
    // Keeps a reference to the source, which must outlive the cutter. seen_ starts at 0 and
    // generation_ at 1, so at first no vertex counts as taken.
    explicit TriangleRangeCutter(const SZKLGZkgGeoTrangle& source)
        : source_(source), seen_(source.positions.size(), 0), newIndex_(source.positions.size(), 0)
    {
    }

    std::size_t TriangleCount() const { return source_.indices.size() / 3; }

    bool IsValid(std::size_t triangle) const
    {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int32_t id = source_.indices[3 * triangle + k];
            if (id < 0 || static_cast<std::size_t>(id) >= seen_.size())
                return false;
        }
        return true;
    }

    // Takes in the vertices of a valid triangle; returns how many were new to the range.
    unsigned Take(std::size_t triangle)
    {
        // A vertex stamped with the current generation is not counted again: triangles (0, 1, 2)
        // and (2, 1, 3) return 3 and then 1. IsValid must have passed, as the ids index seen_
        // directly.
        unsigned added = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const std::int32_t id = source_.indices[3 * triangle + k];
            if (seen_[id] != generation_) {
                seen_[id] = generation_;
                ids_.push_back(id);
                ++added;
            }
        }
        return added;
    }

    std::size_t VertexCount() const { return ids_.size(); }

    // Moves the triangles from the last cut up to (not including) triangle `end` into the batch.
    void MoveRange(std::size_t end, SZKTLTrangleGether& batch)
    {
        // Sorted ids 2, 5, 7 become 0, 1, 2, so triangle (7, 2, 5) is written as (2, 0, 1).
        // newIndex_ is refreshed for the collected ids only, so each valid triangle before end
        // must have been taken first.
        std::sort(ids_.begin(), ids_.end());
        SZKLGZkgGeoTrangle piece;
        const std::size_t n = source_.positions.size();
        for (std::size_t k = 0; k < ids_.size(); ++k) {
            const std::int32_t id = ids_[k];
            newIndex_[id] = static_cast<std::int32_t>(k);
            piece.positions.push_back(source_.positions[id]);
            if (hasOnePer(source_.uvs, n))
                piece.uvs.push_back(source_.uvs[id]);
            if (hasOnePer(source_.normals, n))
                piece.normals.push_back(source_.normals[id]);
            if (hasOnePer(source_.batchIds, n))
                piece.batchIds.push_back(source_.batchIds[id]);
            if (hasOnePer(source_.materialIds, n))
                piece.materialIds.push_back(source_.materialIds[id]);
            if (hasOnePer(source_.outlineCoords, n))
                piece.outlineCoords.push_back(source_.outlineCoords[id]);
        }
        const bool edgeFlags = hasOnePer(source_.edgeFlags, source_.indices.size());
        for (std::size_t t = start_; t < end; ++t) {
            if (!IsValid(t))
                continue;
            for (std::size_t k = 3 * t; k < 3 * t + 3; ++k) {
                piece.indices.push_back(newIndex_[source_.indices[k]]);
                if (edgeFlags)
                    piece.edgeFlags.push_back(source_.edgeFlags[k]);
            }
        }
        // The layout key comes from the piece itself, and a set of that layout already in the
        // batch is extended.
        if (!piece.IsEmpty())
            batch.trangleMap[piece.GetAttrFlag()].Append(piece);
        ids_.clear();
        // Raising the generation marks every vertex as not taken without clearing seen_; a vertex
        // used on both sides of a cut is copied into both pieces.
        ++generation_;
        start_ = end;
    }

private:
    const SZKLGZkgGeoTrangle& source_;
    std::vector<std::uint32_t> seen_;  // generation in which a vertex was last taken
    std::vector<std::int32_t> newIndex_;
    std::vector<std::int32_t> ids_;
    std::uint32_t generation_ = 1;
    std::size_t start_ = 0;
};

// Segments waiting for a batch, with their ids when the source line has them for every point.
class PendingSegments
{
public:
    explicit PendingSegments(const SZKTLStepLine& source)
        : source_(source),
          batchIds_(hasOnePer(source.batchIds, source.points.size()) && !source.batchIds.empty()),
          materialIds_(hasOnePer(source.materialIds, source.points.size()) && !source.materialIds.empty())
    {
    }

    // Two points make a segment, so an odd last point is left out.
    std::size_t SegmentCount() const { return source_.points.size() / 2; }
    std::size_t PointCount() const { return pending_.points.size(); }

    void Add(std::size_t segment)
    {
        for (std::size_t k = 2 * segment; k < 2 * segment + 2; ++k) {
            pending_.points.push_back(source_.points[k]);
            if (batchIds_)
                pending_.batchIds.push_back(source_.batchIds[k]);
            if (materialIds_)
                pending_.materialIds.push_back(source_.materialIds[k]);
        }
    }

    void MoveInto(SZKTLTrangleGether& batch)
    {
        batch.stepLine.Append(pending_);
        pending_ = SZKTLStepLine();
    }

private:
    const SZKTLStepLine& source_;
    bool batchIds_;
    bool materialIds_;
    SZKTLStepLine pending_;
};

// Caps at the largest int instead of wrapping when a 64-bit sum does not fit.
int clampedWeight(std::int64_t weight)
{
    return static_cast<int>(std::min<std::int64_t>(weight, std::numeric_limits<int>::max()));
}

int stepLineWeight(const SZKTLStepLine& line)
{
    return clampedWeight(3 * static_cast<std::int64_t>(line.points.size()) +
                         static_cast<std::int64_t>(line.batchIds.size() + line.materialIds.size()));
}

// Costs of the map splitters: triangles, or weight units.
struct TriangleCount
{
    static std::uint64_t SetCost(const SZKLGZkgGeoTrangle& set) { return set.indices.size() / 3; }
    static unsigned VertexCost(const SZKLGZkgGeoTrangle& /*set*/) { return 0; }
    static unsigned TriangleCost() { return 1; }
    static std::uint64_t SegmentCost(const SZKTLStepLine& /*line*/) { return 1; }
    // A segment counts as one unit of the budget but does not raise the running count.
    static bool SegmentsRaiseCount() { return false; }
};

// Matches the units of GetTriWeight when each attribute has one value per vertex. A lone triangle
// with normals costs 3 * (3 + 3) + 3 = 21 both here and there.
struct WeightCount
{
    static std::uint64_t SetCost(const SZKLGZkgGeoTrangle& set)
    {
        return static_cast<std::uint64_t>(CZKTLGeoTool::GetTriWeight(set));
    }
    static unsigned VertexCost(const SZKLGZkgGeoTrangle& set)
    {
        return 3 + (set.uvs.empty() ? 0 : 2) + (set.normals.empty() ? 0 : 3) + (set.batchIds.empty() ? 0 : 1) +
               (set.materialIds.empty() ? 0 : 1);
    }
    static unsigned TriangleCost() { return 3; }
    static std::uint64_t SegmentCost(const SZKTLStepLine& line)
    {
        return 6 + (line.batchIds.empty() ? 0 : 2) + (line.materialIds.empty() ? 0 : 2);
    }
    static bool SegmentsRaiseCount() { return true; }
};

// The output list of a map splitter and the rule for placing pieces into it.
template <typename Map>
class MapPieces
{
public:
    explicit MapPieces(std::vector<Map>& out) : out_(out) {}

    // Without newMap the batch joins the last map, which may already hold other keys from earlier
    // entries.
    void Place(const typename Map::key_type& key, const SZKTLTrangleGether& batch, bool newMap)
    {
        if (newMap || out_.empty())
            out_.emplace_back();
        out_.back()[key].Merge(batch);
    }

private:
    std::vector<Map>& out_;
};

template <typename Cost, typename Map>
void splitMap(const Map& map, unsigned int limit, std::vector<Map>& out)
{
    MapPieces<Map> pieces(out);
    // Cost so far of the map being filled; it carries over from entry to entry, so small entries
    // share a map.
    std::uint64_t running = 0;
    for (const auto& entry : map) {
        const auto& key = entry.first;  // a plain reference: lambdas cannot capture structured bindings in C++17
        const auto& gether = entry.second;
        bool newMap = running == 0 || running >= limit;
        SZKTLTrangleGether open;
        // Places what is open, then makes the rest of this entry start a new map with a full
        // budget.
        const auto closePiece = [&]() {
            pieces.Place(key, open, newMap);
            newMap = true;
            open = SZKTLTrangleGether();
            running = 0;
        };

        for (const auto& layout : gether.trangleMap) {
            const SZKLGZkgGeoTrangle& set = layout.second;
            const std::uint64_t cost = Cost::SetCost(set);
            if (running + cost < limit) {
                running += cost;
                open.AddGeoTrangle(set);
                continue;
            }
            // running does not exceed limit here, since what gets added to it is at most the
            // budget that was left, so the subtraction cannot wrap.
            std::uint64_t budget = limit - running;
            std::uint64_t spent = 0;
            TriangleRangeCutter cutter(set);
            const unsigned vertexCost = Cost::VertexCost(set);
            for (std::size_t t = 0; t < cutter.TriangleCount(); ++t) {
                if (!cutter.IsValid(t))
                    continue;
                spent += std::uint64_t{vertexCost} * cutter.Take(t) + Cost::TriangleCost();
                // Tested after the triangle is taken, so that triangle still belongs to the closed
                // piece. Counting triangles with limit 100 and nothing running, a set of 250 is
                // cut into 101, 101 and 48.
                if (spent > budget) {
                    cutter.MoveRange(t + 1, open);
                    closePiece();
                    budget = limit;
                    spent = 0;
                }
            }
            running += spent;
            cutter.MoveRange(cutter.TriangleCount(), open);
        }

        PendingSegments pending(gether.stepLine);
        std::uint64_t budget = limit - std::min<std::uint64_t>(running, limit);
        std::uint64_t spent = 0;
        for (std::size_t s = 0; s < pending.SegmentCount(); ++s) {
            pending.Add(s);
            spent += Cost::SegmentCost(gether.stepLine);
            if (spent > budget) {
                pending.MoveInto(open);
                closePiece();
                budget = limit;
                spent = 0;
            }
        }
        pending.MoveInto(open);
        // When triangles are counted, segments only use up this entry's budget, and the next entry
        // starts from the triangles alone.
        if (Cost::SegmentsRaiseCount())
            running += spent;

        // Skipping an empty remainder avoids an entry without geometry when the last element
        // closed a piece.
        if (!open.trangleMap.empty() || !open.stepLine.points.empty())
            pieces.Place(key, open, newMap);
    }
}

}  // namespace

// Counts scalar values: three per position and normal, two per uv, one per id and index. The sum
// is made in 64 bits before it is capped.
int CZKTLGeoTool::GetTriWeight(const SZKLGZkgGeoTrangle& set)
{
    const std::int64_t weight = 3 * static_cast<std::int64_t>(set.positions.size() + set.normals.size()) +
                                2 * static_cast<std::int64_t>(set.uvs.size()) +
                                static_cast<std::int64_t>(set.batchIds.size() + set.materialIds.size() +
                                                          set.indices.size());
    return clampedWeight(weight);
}

int CZKTLGeoTool::GetMatMapWeight(const MatMap& map)
{
    std::int64_t weight = 0;
    for (const auto& entry : map) {
        for (const auto& layout : entry.second.trangleMap)
            weight += GetTriWeight(layout.second);
        weight += stepLineWeight(entry.second.stepLine);
    }
    return clampedWeight(weight);
}

// The limit counts vertices, and points for step lines. Batches are appended to out, the last one
// even when it is empty, so the caller gets at least one.
void CZKTLGeoTool::SplitTrangleGether(const SZKTLTrangleGether& gether, unsigned int limit,
                                      std::vector<SZKTLTrangleGether>& out)
{
    SZKTLTrangleGether open;
    std::uint64_t counted = 0;
    const auto closeBatch = [&]() {
        out.push_back(std::move(open));
        open = SZKTLTrangleGether();
    };

    for (const auto& layout : gether.trangleMap) {
        const SZKLGZkgGeoTrangle& set = layout.second;
        const std::uint64_t total = counted + set.positions.size();
        if (total < limit) {
            open.AddGeoTrangle(set);
            counted = total;
            continue;
        }
        std::uint64_t budget = limit - counted;
        TriangleRangeCutter cutter(set);
        for (std::size_t t = 0; t < cutter.TriangleCount(); ++t) {
            if (!cutter.IsValid(t))
                continue;
            cutter.Take(t);
            // VertexCount covers all vertices since the last cut. With limit 4, triangles (0, 1,
            // 2), (2, 1, 3), (3, 4, 5) count 3, 4 and 6, so the cut comes after the third and the
            // batch holds six vertices.
            if (cutter.VertexCount() > budget) {
                cutter.MoveRange(t + 1, open);
                closeBatch();
                budget = limit;
                counted = 0;
            }
        }
        counted += cutter.VertexCount();
        cutter.MoveRange(cutter.TriangleCount(), open);
    }

    PendingSegments pending(gether.stepLine);
    // Lines share the last open batch with the triangles and get what its vertices leave of the
    // limit.
    std::uint64_t budget = limit - std::min<std::uint64_t>(counted, limit);
    for (std::size_t s = 0; s < pending.SegmentCount(); ++s) {
        pending.Add(s);
        if (pending.PointCount() > budget) {
            pending.MoveInto(open);
            closeBatch();
            budget = limit;
        }
    }
    pending.MoveInto(open);
    out.push_back(std::move(open));
}

// Here limit is a number of triangles, with each segment using one unit of the budget as well.
void CZKTLGeoTool::SplitTrangleGetherMatMap(const MatMap& map, unsigned int limit, std::vector<MatMap>& out)
{
    splitMap<TriangleCount>(map, limit, out);
}

void CZKTLGeoTool::SplitTrangleGetherMatMap(const SurfaceMap& map, unsigned int limit, std::vector<SurfaceMap>& out)
{
    splitMap<TriangleCount>(map, limit, out);
}

// Here limit is in weight units, as GetTriWeight counts them.
void CZKTLGeoTool::SplitTrangleMatMapBySize(const MatMap& map, unsigned int limit, std::vector<MatMap>& out)
{
    splitMap<WeightCount>(map, limit, out);
}

void CZKTLGeoTool::SplitTrangleMatMapBySize(const SurfaceMap& map, unsigned int limit, std::vector<SurfaceMap>& out)
{
    splitMap<WeightCount>(map, limit, out);
}
