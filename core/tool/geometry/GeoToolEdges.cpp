/*
 * Marks which triangle edges are to be drawn and turns those marks into drawable data.
 * FormTriangleEdge writes one flag per index position, standing for the edge from that corner to
 * the next corner of its triangle. The flags must exist before either consumer runs: OutlineCoder
 * turns them into a three-bit code per vertex, adding vertices where one code cannot serve the
 * triangles around it, and FormMatMapSteplineEdge copies the flagged edges as point pairs under a
 * line material. The other functions gather a file's triangles into one set, voxelize a set or
 * write it to a file.
 */
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "core/tool/geometry/CZKTLGeoTool.h"
#include "core/tool/geometry/ZkgFileWrite.h"
#include "core/tool/geometry/detail/GridKey.h"
#include "core/tool/geometry/detail/VoxelizeToPoints.h"
#include "platform/geomodel/CZKIMStringAlgorithm.h"

using ZKIM::GeometryPrimitiveResource::CZKIMPosition;
using ZKIM::GeometryPrimitiveResource::CZKIMVector;
using ZKSmartPyramid::SZKTLMat;
using ZKSmartPyramid::SZKTLStepLine;
using ZKSmartTool::detail::GridKey;
using ZKSmartZkg::SZKLGZkgGeoTrangle;

namespace {

constexpr double kEndPointCell = 1e-6;
constexpr double kMinNormalLength = 1e-6;
// A shared edge is flagged when the absolute cosine between its two normals is below this, that is
// for angles between about 41.4 and 138.6 degrees.
constexpr double kCreaseCosine = 0.75;

// Two end points (the smaller first) of the edge that starts at index position `position`.
struct EdgeRecord
{
    GridKey<6> ends;
    std::size_t position;

    // Sorting by ends brings the triangles that share an edge together. The tie-break on position
    // puts the lower index position first, which decides who carries the flag in FormTriangleEdge.
    bool operator<(const EdgeRecord& other) const
    {
        if (ends < other.ends)
            return true;
        if (other.ends < ends)
            return false;
        return position < other.position;
    }
};

// The callers use the indices as subscripts without further checks, so one negative or too large
// index rejects the whole set.
bool indicesInRange(const SZKLGZkgGeoTrangle& set)
{
    const std::size_t count = set.positions.size();
    return std::all_of(set.indices.begin(), set.indices.end(),
                       [count](std::int32_t i) { return i >= 0 && static_cast<std::size_t>(i) < count; });
}

// Index position of the corner after `position` in its triangle.
std::size_t nextCorner(std::size_t position)
{
    // Position 5 is the last corner of triangle 1 and wraps to 3; position 3 gives 4.
    return position % 3 == 2 ? position - 2 : position + 1;
}

// The permutations of the three edge channels, as the physical bits of
// (edge C-A, edge A-B, edge B-C), in the order they are tried.
constexpr int kPermutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {2, 0, 1}, {1, 2, 0}, {2, 1, 0}};

// Moves wanted bit i to physical bit bits[i]. Under permutation 3, {2, 0, 1}, the wanted bits {1,
// 1, 0} become (1 << 2) | (1 << 0) = 5.
std::uint8_t codeUnder(int permutation, const int wanted[3])
{
    const int* bits = kPermutations[permutation];
    return static_cast<std::uint8_t>((wanted[0] << bits[0]) | (wanted[1] << bits[1]) | (wanted[2] << bits[2]));
}

int countBits(int mask)
{
    int count = 0;
    // Clears the lowest set bit on each pass: 0x14 becomes 0x10, then 0, which counts 2.
    for (; mask; mask &= mask - 1)
        ++count;
    return count;
}

// Assigns outline codes triangle by triangle, splitting vertices whose code
// cannot serve a triangle.
class OutlineCoder
{
public:
    // Keeps a reference to the set, so the set must outlive the coder. Vertices are numbered with
    // the input ones first and the duplicates from inputCount_ on; codes_, assigned_, source_ and
    // duplicate_ share that numbering and have to grow together, as they do in split.
    OutlineCoder(SZKLGZkgGeoTrangle& set) : set_(set), inputCount_(set.positions.size())
    {
        codes_.assign(inputCount_, 0);
        assigned_.assign(inputCount_, false);
        source_.resize(inputCount_);
        for (std::size_t i = 0; i < inputCount_; ++i)
            source_[i] = i;
        duplicate_.assign(inputCount_, kNone);
        replacement_.assign(set.indices.size(), kNone);
    }

    void Run()
    {
        // Codes given to earlier triangles bind the later ones. One or two left-over indices that
        // form no triangle are not visited.
        for (std::size_t t = 0; 3 * t + 2 < set_.indices.size(); ++t)
            codeTriangle(t);
        writeBack();
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Returns a mask with bit p set when permutation p gives this corner the code its vertex
    // already has. Zero means that the vertex cannot serve the corner at all. A vertex with code 2
    // and wanted bits {1, 0, 0} fits permutations 2 and 4, so the mask is 0x14.
    int fits(std::size_t vertex, const int wanted[3]) const
    {
        // A vertex without a code accepts all six permutations.
        if (!assigned_[vertex])
            return 0x3f;
        int mask = 0;
        for (int p = 0; p < 6; ++p)
            if (codeUnder(p, wanted) == codes_[vertex])
                mask |= 1 << p;
        return mask;
    }

    // Duplicates of a vertex form a chain through duplicate_. An existing link is reused before a
    // new one is made, so the caller can walk along the chain until it finds a code that fits or
    // reaches a fresh, uncoded vertex.
    std::size_t split(std::size_t vertex, std::size_t position)
    {
        std::size_t copy = duplicate_[vertex];
        if (copy == kNone) {
            copy = codes_.size();
            codes_.push_back(0);
            assigned_.push_back(false);
            source_.push_back(source_[vertex]);
            duplicate_.push_back(kNone);
            duplicate_[vertex] = copy;
        }
        // A later split at the same position overwrites this, which leaves the last vertex of the
        // walk as the replacement.
        replacement_[position] = copy;
        return copy;
    }

    void codeTriangle(std::size_t t)
    {
        const std::size_t base = 3 * t;
        std::size_t corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = static_cast<std::size_t>(set_.indices[base + k]);
        const int a = set_.edgeFlags[base + 2] ? 1 : 0;  // edge C-A
        const int b = set_.edgeFlags[base] ? 1 : 0;      // edge A-B
        const int c = set_.edgeFlags[base + 1] ? 1 : 0;  // edge B-C
        // An edge's bit is set at both of its ends and clear at the opposite corner. With only A-B
        // flagged, permutation 0 gives A and B the code 2 and C the code 0.
        const int wanted[3][3] = {{a, b, 0}, {0, b, c}, {a, 0, c}};

        // Ends because each split moves a corner along a finite chain, and a fresh duplicate
        // accepts every permutation; with three fresh corners a common permutation certainly
        // exists.
        for (;;) {
            int mask[3];
            for (int k = 0; k < 3; ++k)
                mask[k] = fits(corner[k], wanted[k]);
            int toSplit = -1;
            for (int k = 0; k < 3 && toSplit < 0; ++k)
                if (mask[k] == 0)
                    toSplit = k;
            if (toSplit < 0) {
                // All three corners must use the same permutation, otherwise the bit of one edge
                // would differ between its two ends.
                const int common = mask[0] & mask[1] & mask[2];
                if (common) {
                    int p = 0;
                    while (!(common & (1 << p)))
                        ++p;
                    for (int k = 0; k < 3; ++k) {
                        // A corner that already had a code gets the same value again, since p is
                        // in its mask, so the triangles coded before stay valid.
                        codes_[corner[k]] = codeUnder(p, wanted[k]);
                        assigned_[corner[k]] = true;
                    }
                    return;
                }
                const int n0 = countBits(mask[0]), n1 = countBits(mask[1]), n2 = countBits(mask[2]);
                // Each corner fits some permutation but they share none. The corner with the
                // fewest choices is split, a tie going to the later corner; a fresh duplicate has
                // all six and is therefore not picked.
                toSplit = (n0 < n1 && n0 < n2) ? 0 : (n1 < n2 ? 1 : 2);
            }
            corner[toSplit] = split(corner[toSplit], base + toSplit);
        }
    }

    void writeBack()
    {
        // The attribute arrays are compared with the input vertex count before positions grows.
        // Those that run parallel to positions are extended with it; the others are left alone.
        const std::size_t count = inputCount_;
        const bool withBatchIds = set_.batchIds.size() == count;
        const bool withMaterialIds = set_.materialIds.size() == count;
        const bool withUvs = set_.uvs.size() == count;
        const bool withNormals = set_.normals.size() == count;

        set_.outlineCoords.assign(codes_.begin(), codes_.begin() + count);
        std::vector<std::int32_t> target(codes_.size(), -1);
        // Maps an input vertex and a code to the vertex added for them, so that duplicates which
        // ended with equal codes become one vertex.
        std::map<std::pair<std::size_t, std::uint8_t>, std::int32_t> shared;
        for (std::size_t added = count; added < codes_.size(); ++added) {
            const std::size_t from = source_[added];
            // When several corners of a triangle were split, the permutation finally chosen can
            // give a duplicate the code of its source. The input vertex then serves and nothing is
            // added.
            if (codes_[added] == codes_[from]) {
                target[added] = static_cast<std::int32_t>(from);
                continue;
            }
            const auto [it, isNew] =
                shared.emplace(std::make_pair(from, codes_[added]), static_cast<std::int32_t>(set_.positions.size()));
            target[added] = it->second;
            if (!isNew)
                continue;
            if (withBatchIds)
                set_.batchIds.push_back(set_.batchIds[from]);
            if (withMaterialIds)
                set_.materialIds.push_back(set_.materialIds[from]);
            if (withUvs)
                set_.uvs.push_back(set_.uvs[from]);
            if (withNormals)
                set_.normals.push_back(set_.normals[from]);
            set_.positions.push_back(set_.positions[from]);
            set_.outlineCoords.push_back(codes_[added]);
        }
        // Done last, because replacement_ holds the coder's own numbering, which differs from the
        // final one once duplicates are merged. With 4 input vertices, duplicates 4 and 5 of one
        // vertex with the same new code both become index 4.
        for (std::size_t position = 0; position < replacement_.size(); ++position)
            if (replacement_[position] != kNone)
                set_.indices[position] = target[replacement_[position]];
    }

    SZKLGZkgGeoTrangle& set_;
    std::size_t inputCount_;
    std::vector<std::uint8_t> codes_;
    // Needed beside codes_ because 0 is also a valid code, that of a corner without flagged edges.
    std::vector<bool> assigned_;
    std::vector<std::size_t> source_;       // input vertex of every vertex
    std::vector<std::size_t> duplicate_;    // latest duplicate of every vertex
    std::vector<std::size_t> replacement_;  // per index position, the duplicate that replaces its vertex
};

// Collects the triangles of every geometry of a file, sub-geometries and includes flattened.
class CZKTLZkgEdgeWalker : public IZKTLZkgWalk
{
public:
    explicit CZKTLZkgEdgeWalker(SZKLGZkgGeoTrangle& output) : output_(output) {}

    bool IsSplitSubGeo() override { return false; }
    void OnDealGeo(const ZKSmartZkg::SZKLGZkgCompGeo& /*compGeo*/, const ZKSmartZkg::SZKLGZkgAttr& attr,
                   const ZKSmartZkg::SZKLGZkgGeo& geo, ZKSmartZkg::CZKLGBlockReader* reader) override
    {
        // Lives for one geometry, so loaded includes are not kept from one callback to the next.
        ZKSmartPyramid::IncludeGeoMap includes;
        for (const auto& entry : CZKTLGeoTool::FlattenWithIncludes(attr, geo, reader, includes))
            for (const SZKLGZkgGeoTrangle& set : entry.second.trangles)
                output_.Append(set);
    }

private:
    SZKLGZkgGeoTrangle& output_;
};

// Serves as a map key in FormMatMapSteplineEdge, so each call has to build an equal value.
SZKTLMat stepLineMaterial()
{
    SZKTLMat mat;
    mat.albedoColor = ZKSmartZkg::SZKLGZkgClr(0, 0, 0, 255);
    mat.virEdgeLine = true;
    return mat;
}

}  // namespace

// Sorts all edges by their end points and looks at neighbours in that order. An edge with no
// partner is flagged, a shared one when its triangles meet at a crease. Edges match by position
// and not by index, so triangles with separate vertices still count as joined. On empty input or a
// bad index the set, old flags included, stays as it is.
void CZKTLGeoTool::FormTriangleEdge(SZKLGZkgGeoTrangle& set, bool outline)
{
    if (set.positions.empty() || set.indices.empty() || !indicesInRange(set))
        return;
    const std::size_t triangleCount = set.indices.size() / 3;
    set.edgeFlags.assign(set.indices.size(), 0);

    std::vector<CZKIMVector> normals(triangleCount);
    std::vector<EdgeRecord> records;
    records.reserve(3 * triangleCount);
    for (std::size_t t = 0; t < triangleCount; ++t) {
        const CZKIMPosition& a = set.positions[set.indices[3 * t]];
        normals[t] = ((set.positions[set.indices[3 * t + 1]] - a) * (set.positions[set.indices[3 * t + 2]] - a)).normalise();
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t position = 3 * t + k;
            GridKey<3> from;
            GridKey<3> to;
            ZKSmartTool::detail::setPositionCells(from.cells.data(), set.positions[set.indices[position]], kEndPointCell);
            ZKSmartTool::detail::setPositionCells(to.cells.data(), set.positions[set.indices[nextCorner(position)]],
                                                  kEndPointCell);
            // Puts the smaller end first, so that A-B in one triangle and B-A in its neighbour get
            // equal keys.
            if (to < from)
                std::swap(from, to);
            EdgeRecord record{{}, position};
            std::copy(from.cells.begin(), from.cells.end(), record.ends.cells.begin());
            std::copy(to.cells.begin(), to.cells.end(), record.ends.cells.begin() + 3);
            records.push_back(record);
        }
    }
    std::sort(records.begin(), records.end());

    for (std::size_t i = 0; i < records.size();) {
        const EdgeRecord& record = records[i];
        // Also catches the odd one of an edge shared by three triangles: of positions 1, 5 and 9,
        // the first two form a pair and 9 is flagged as single.
        if (i + 1 == records.size() || !(records[i + 1].ends == record.ends)) {
            set.edgeFlags[record.position] = 1;
            ++i;
            continue;
        }
        const CZKIMVector& n1 = normals[record.position / 3];
        const CZKIMVector& n2 = normals[records[i + 1].position / 3];
        // A triangle without area has no usable normal and makes no crease. The absolute value
        // lets neighbours with opposite winding compare like those with equal winding. The flag
        // goes to the lower position alone, so a shared edge is drawn once.
        if (n1.len() > kMinNormalLength && n2.len() > kMinNormalLength && std::fabs(n1 % n2) < kCreaseCosine)
            set.edgeFlags[record.position] = 1;
        i += 2;
    }
    if (outline)
        FormTriangleOutlineCoord(set);
}

// Needs the flags of FormTriangleEdge for the current indices and does nothing when their count
// differs. It can append vertices and redirect indices, while the number of indices and the flags
// stay unchanged.
void CZKTLGeoTool::FormTriangleOutlineCoord(SZKLGZkgGeoTrangle& set)
{
    if (set.positions.empty() || set.indices.empty() || set.edgeFlags.size() != set.indices.size() ||
        !indicesInRange(set))
        return;
    OutlineCoder(set).Run();
}

void CZKTLGeoTool::FormMatMapEdge(ZKSmartPyramid::MatMap& map, bool stepLine)
{
    for (auto& entry : map)
        for (auto& set : entry.second.trangleMap)
            FormTriangleEdge(set.second, false);
    if (stepLine)
        FormMatMapSteplineEdge(map);
}

void CZKTLGeoTool::FormMatMapSteplineEdge(ZKSmartPyramid::MatMap& map)
{
    const SZKTLMat material = stepLineMaterial();
    // Inserted before the loop, which then adds no entries while it iterates over the map.
    SZKTLStepLine& line = map[material].stepLine;
    for (const auto& entry : map) {
        for (const auto& flagSet : entry.second.trangleMap) {
            const SZKLGZkgGeoTrangle& set = flagSet.second;
            if (set.edgeFlags.size() != set.indices.size() || !indicesInRange(set))
                continue;
            const bool withBatchIds = set.batchIds.size() == set.positions.size();
            const std::size_t cornerCount = set.indices.size() / 3 * 3;
            for (std::size_t i = 0; i < cornerCount; ++i) {
                if (!set.edgeFlags[i])
                    continue;
                const std::int32_t from = set.indices[i];
                const std::int32_t to = set.indices[nextCorner(i)];
                line.points.push_back(set.positions[from]);
                line.points.push_back(set.positions[to]);
                if (withBatchIds) {
                    line.batchIds.push_back(set.batchIds[from]);
                    line.batchIds.push_back(set.batchIds[to]);
                }
            }
        }
    }
    // Removes the line entry again if no edge was flagged and the entry holds no triangles either.
    const auto it = map.find(material);
    if (it->second.trangleMap.empty() && it->second.stepLine.points.empty())
        map.erase(it);
}

void CZKTLGeoTool::FormMatMapOutlineCoord(ZKSmartPyramid::MatMap& map)
{
    for (auto& entry : map)
        for (auto& set : entry.second.trangleMap)
            FormTriangleOutlineCoord(set.second);
}

// Adds to what the set already holds; it is not cleared first.
void CZKTLGeoTool::CvtZkgToGeoTrangle(const std::wstring& path, SZKLGZkgGeoTrangle& set)
{
    CZKTLZkgEdgeWalker walker(set);
    IterZkg(path, &walker);
}

void CZKTLGeoTool::Voxelizer(const SZKLGZkgGeoTrangle& set, float size, std::vector<CZKIMPosition>& centres)
{
    using ZKSmartTool::detail::Float3;
    std::vector<Float3> positions;
    positions.reserve(set.positions.size());
    for (const CZKIMPosition& p : set.positions)
        positions.push_back({static_cast<float>(p.GetX()), static_cast<float>(p.GetY()), static_cast<float>(p.GetZ())});
    const std::vector<Float3> voxels =
        ZKSmartTool::detail::VoxelizeToPoints(positions, set.indices, {size, size, size}, size / 10.0f);
    // Centres already in the vector are kept and the new ones follow them.
    centres.reserve(std::max(centres.capacity(), centres.size() + voxels.size()));
    for (const Float3& v : voxels)
        centres.emplace_back(v[0], v[1], v[2]);
}

void CZKTLGeoTool::CvtGeoTrangleToZkg(const SZKLGZkgGeoTrangle& set, const std::wstring& path)
{
    ZKSmartZkg::SZKLGZkgBlockHeadInfo head;
    head.name = L"OneGeoTrangle";
    ZKSmartZkg::SZKLGZkgGeo geo;
    geo.trangles.push_back(set);
    (void)ZKSmartTool::WriteOneCompZkg(ZKIM::ALGORITHM::CZKIMStringAlgorithm::UnicodeToAnsi(path), head, {},
                                       std::move(geo));
}
