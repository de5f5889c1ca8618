#pragma once

// The density octree of the tiled import: root cells of a fixed grid, nodes
// made on demand, and per node the triangles of the pieces counted there,
// spilling into overflow buckets of the same cell past 65536 a counter.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/db/import/TileRecords.h"
#include "core/tool/geometry/CZKTLOctNode.h"

namespace ZKSmartDB {

struct SZKDBOctDensityNode : ZKSmartTool::CZKTLOctNode<SZKDBOctDensityNode>
{
    static constexpr std::uint32_t kTriangleLimit = 65536;

    // Counts the piece's triangles here or in a bucket; the node that took them.
    SZKDBOctDensityNode* AddTriangles(std::uint32_t count, SZKDBTilePiece* piece);

    std::map<SZKDBTilePiece*, std::uint32_t> pieces;
    std::uint32_t passCount = 0;
    std::uint32_t ownCount = 0;
    std::list<std::unique_ptr<SZKDBOctDensityNode>> buckets;
};

// The visit of one operation: collect the nodes of one level, hang a node
// into the tree, or distribute a piece's triangles.
struct SZKDBOctDensityOper
{
    SZKDBTilePiece* piece = nullptr;
    std::vector<ZKSmartPyramid::MatMap> levelMaps;
    std::set<SZKDBOctDensityNode*> collected;
    std::int32_t collectLevel = -1;
    // Restricts collecting to the nodes it has triangles in, when not empty.
    ZKSmartPyramid::MatMap geometry;
    std::unique_ptr<SZKDBOctDensityNode>* attachNode = nullptr;

    bool Visit(SZKDBOctDensityNode& node);

private:
    bool collect(SZKDBOctDensityNode& node);
    bool attach(SZKDBOctDensityNode& node);
    bool distribute(SZKDBOctDensityNode& node);
};

class SZKDBOctDensityTree
{
public:
    using CZKIMBoundingBox = ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox;

    SZKDBOctDensityTree(double rootSize, std::int32_t rootLevel) : m_rootSize(rootSize), m_rootLevel(rootLevel) {}

    // Runs the operation over every root cell the box touches, making roots on demand.
    void Apply(const CZKIMBoundingBox& box, SZKDBOctDensityOper& oper);
    // Moves every root out; the tree is empty afterwards.
    std::vector<std::unique_ptr<SZKDBOctDensityNode>> GetRootNodes();
    // The grid cells of edge `size` the box touches, x outermost, z innermost;
    // a coordinate on a boundary belongs to the upper cell.
    static std::vector<CZKIMBoundingBox> GetGridCells(const CZKIMBoundingBox& box, double size);

private:
    const double m_rootSize;
    const std::int32_t m_rootLevel;
    std::map<ZKIM::GeometryPrimitiveResource::CZKIMPosition, std::unique_ptr<SZKDBOctDensityNode>> m_roots;
};

}  // namespace ZKSmartDB
