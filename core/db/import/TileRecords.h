#pragma once

// The records of the tiled native model import: geometry pieces with their
// simplification chains, instanced includes, and what each octree node
// writes.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/db/import/SZKDBCompRecord.h"
#include "core/tool/geometry/GeoToolMaps.h"
#include "core/tool/gis/CZKTLCesiumTile.h"
#include "platform/format/CZKFTEncodeOpt.h"
#include "platform/geomodel/CZKIMBoundingBox.h"

namespace ZKSmartDB {

class CZKDBZkgImportWalker;

struct SZKDBLodLevel
{
    ZKSmartPyramid::MatMap batches;
    std::uint32_t triangleCount = 0;
    double area = 0.0;
};

// The part of one geometry, or one placement of an included mesh, that goes into the tiles.
struct SZKDBTilePiece
{
    SZKDBCompRecord* record = nullptr;
    std::uint32_t triangleCount = 0;
    double area = 0.0;
    std::uint32_t level = 0;
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    // For a placement: the include and its transform; the default (text "none") otherwise.
    ZKSmartPyramid::SZKTLRelInclude include;
    ZKSmartPyramid::SZKTLMat material;
    // Entry k: k + 1 levels coarser than the target level.
    std::vector<SZKDBLodLevel> levelList;
    ZKSmartPyramid::MatMap keptBatches;
    std::int32_t geoIndex = -1;

    bool IsInstance() const { return include.guid != ZKSmartFormat::SZKFTGuid(); }
};

// An included mesh placed by instance pieces; its box is untransformed.
struct SZKDBTileInclude
{
    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox box;
    std::uint32_t triangleCount = 0;
    double area = 0.0;
    std::uint32_t level = 0;
    std::vector<SZKDBLodLevel> levelList;
};

// What a written node hands to its parent.
struct SZKDBNodeTileRec
{
    // Pieces shown at or below the node that still travel up.
    std::set<SZKDBTilePiece*> alivePieces;
    ZKSmartTool::CZKTLCesiumTile contentTile;
    ZKSmartTool::CZKTLCesiumTile leafTile;
    std::int32_t groupIndex = -1;
};

// Names of one node's files; URIs are relative to the JSON file holding them.
struct SZKDBTileWriteCtx
{
    const ZKSmartLzma::CZKFTEncodeOpt* options = nullptr;
    std::wstring baseName;
    CZKDBZkgImportWalker* walker = nullptr;
    std::wstring groupFolder;
    std::wstring cellFolder;
    std::wstring pathFolder;

    std::wstring MakeUri(const std::wstring& name) const;
};

// Triangles (index count / 3) of every batch of the map.
std::uint32_t CountTriangles(const ZKSmartPyramid::MatMap& map);
double SumArea(const ZKSmartPyramid::MatMap& map);
// Grows the box by every triangle-set point and step-line point.
void AddGatherToBox(const ZKSmartPyramid::SZKTLTrangleGether& gether,
                    ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox& box);
// Box of every triangle-set point and step-line point.
ZKIM::GeometryPrimitiveResource::CZKIMBoundingBox MapBox(const ZKSmartPyramid::MatMap& map);
// The target level of n triangles over area a: 3 - trunc(log2(n / a) / -3), kept in 3..8.
std::uint32_t TargetLevel(std::uint32_t triangles, double area);
// Geometric error of a node whose box is `width` wide along x.
double NodeGeometricError(double width);

}  // namespace ZKSmartDB
