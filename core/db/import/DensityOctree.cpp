/*
 * Walks a sparse octree whose root cells lie on a fixed grid and runs one operation on it. Apply
 * finds or makes the root of each grid cell the box touches, hands it to Visit and calls Descend
 * on it only when Visit returns false. Visit picks the operation from the fields set beforehand,
 * so one operation object does one kind of work at a time. Distributing counts a piece in the
 * coarser cells on the way down and goes on below the node that took it, which may be an overflow
 * bucket.
 */
#include "core/db/import/DensityOctree.h"

#include <cmath>

#include "core/tool/geometry/CZKTLGeoTool.h"

namespace ZKSmartDB {

using ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;
using ZKIM::GeometryPrimitiveResource::CZKIMPosition;

namespace {

constexpr double kAttachProbe = 0.01;

// A counter at zero takes a piece of whatever size, since a piece of 65536 triangles or more would
// otherwise fit nowhere. After that the sum must stay below the limit: 65000 + 535 is accepted,
// 65000 + 536 is not. The sum is made in 64 bits so that it cannot wrap.
bool accepts(std::uint32_t counter, std::uint32_t count)
{
    return counter == 0 || std::uint64_t{counter} + count < SZKDBOctDensityNode::kTriangleLimit;
}

}  // namespace

SZKDBOctDensityNode* SZKDBOctDensityNode::AddTriangles(std::uint32_t count, SZKDBTilePiece* piece)
{
    // Pieces that end at this level and pieces passing through to another level fill separate
    // counters, so a full passCount does not push an own piece into a bucket.
    const bool own = static_cast<std::int32_t>(piece->level) == Level();
    const auto take = [&](SZKDBOctDensityNode& node) {
        node.pieces.emplace(piece, count);
        (own ? node.ownCount : node.passCount) += count;
        return &node;
    };
    if (accepts(own ? ownCount : passCount, count))
        return take(*this);
    for (auto& bucket : buckets) {
        if (accepts(own ? bucket->ownCount : bucket->passCount, count))
            return take(*bucket);
    }
    buckets.push_back(std::make_unique<SZKDBOctDensityNode>());
    // The size is read after the push, so buckets are numbered from 1; Apply gives roots the
    // number 0.
    buckets.back()->SetCell(Center(), Size(), Level(), Parent(), Octant(), static_cast<std::uint32_t>(buckets.size()));
    return take(*buckets.back());
}

bool SZKDBOctDensityOper::Visit(SZKDBOctDensityNode& node)
{
    if (collectLevel >= 0)
        return collect(node);
    if (attachNode)
        return attach(node);
    return distribute(node);
}

bool SZKDBOctDensityOper::collect(SZKDBOctDensityNode& node)
{
    if (!geometry.empty() && CZKTLGeoTool::GetNumTrangleInBoxMatMap(geometry, node.GetBox()) == 0)
        return true;
    if (node.Level() != collectLevel)
        return false;
    collected.insert(&node);
    return true;
}

bool SZKDBOctDensityOper::attach(SZKDBOctDensityNode& node)
{
    // The move below leaves this pointer null, which ends the operation: the node is hung in once
    // even if its probe touches several cells.
    if (!*attachNode)
        return true;
    if ((*attachNode)->Level() != node.Level())
        return false;
    const CZKIMPosition& c = (*attachNode)->Center();
    const CZKIMBoundingBox probe(CZKIMPosition(c.GetX() - kAttachProbe, c.GetY() - kAttachProbe, c.GetZ() - kAttachProbe),
                                 CZKIMPosition(c.GetX() + kAttachProbe, c.GetY() + kAttachProbe, c.GetZ() + kAttachProbe));
    if (probe.IsOverlap(node.GetBox(), ZKIM::CZKIMGeoModelConfig::getabs())) {
        node.buckets.push_back(std::move(*attachNode));
        node.buckets.back()->SetCell(node.Center(), node.Size(), node.Level(), node.Parent(), node.Octant(),
                                     static_cast<std::uint32_t>(node.buckets.size()));
    }
    return true;
}

bool SZKDBOctDensityOper::distribute(SZKDBOctDensityNode& node)
{
    // levelMaps counts upwards from the piece's own level: index 0 serves nodes at that level,
    // index 2 nodes whose level is two less.
    const std::int64_t i = std::int64_t{piece->level} - node.Level();
    if (i < 0 || i >= static_cast<std::int64_t>(levelMaps.size()) || levelMaps[i].empty())
        return false;
    const CZKIMBoundingBox box = node.GetBox();
    // Tested before the copy, so the map is cloned and clipped only for cells that hold some of
    // its triangles.
    if (CZKTLGeoTool::GetNumTrangleInBoxMatMap(levelMaps[i], box) == 0)
        return true;
    ZKSmartPyramid::MatMap clipped = levelMaps[i];
    CZKTLGeoTool::ClipMatMap(clipped, box);
    const std::uint32_t count = CountTriangles(clipped);
    if (count == 0)
        return true;
    SZKDBOctDensityNode* taken = node.AddTriangles(count, piece);
    // The descent starts from the node that took the triangles. The true below keeps Apply from
    // descending a second time from the node itself.
    if (node.Level() != static_cast<std::int32_t>(piece->level))
        taken->Descend(box, *this);
    return true;
}

std::vector<CZKIMBoundingBox> SZKDBOctDensityTree::GetGridCells(const CZKIMBoundingBox& box, double size)
{
    std::vector<CZKIMBoundingBox> cells;
    if (box.IsEmpty() || !(size > 0.0))
        return cells;
    const CZKIMPosition low = box.LowPt();
    const CZKIMPosition high = box.HighPt();
    // floor keeps negative coordinates in the right cell: with size 10, -5 gives -1, where
    // truncation would give 0. A box from 5 to 20 covers indexes 0 to 2.
    const auto index = [size](double v) { return static_cast<std::int64_t>(std::floor(v / size)); };
    for (std::int64_t i = index(low.GetX()); i <= index(high.GetX()); ++i) {
        for (std::int64_t j = index(low.GetY()); j <= index(high.GetY()); ++j) {
            for (std::int64_t k = index(low.GetZ()); k <= index(high.GetZ()); ++k) {
                cells.emplace_back(CZKIMPosition(i * size, j * size, k * size),
                                   CZKIMPosition((i + 1) * size, (j + 1) * size, (k + 1) * size));
            }
        }
    }
    return cells;
}

void SZKDBOctDensityTree::Apply(const CZKIMBoundingBox& box, SZKDBOctDensityOper& oper)
{
    for (const CZKIMBoundingBox& cell : GetGridCells(box, m_rootSize)) {
        std::unique_ptr<SZKDBOctDensityNode>& root = m_roots[cell.LowPt()];
        if (!root) {
            root = std::make_unique<SZKDBOctDensityNode>();
            root->SetCell(cell.MiddlePt(), m_rootSize, m_rootLevel, nullptr, 0, 0);
        }
        if (!oper.Visit(*root))
            root->Descend(box, oper);
    }
}

std::vector<std::unique_ptr<SZKDBOctDensityNode>> SZKDBOctDensityTree::GetRootNodes()
{
    std::vector<std::unique_ptr<SZKDBOctDensityNode>> roots;
    for (auto& [corner, root] : m_roots)
        roots.push_back(std::move(root));
    // The moves leave null pointers behind under their corners; clearing removes those entries.
    m_roots.clear();
    return roots;
}

}  // namespace ZKSmartDB
