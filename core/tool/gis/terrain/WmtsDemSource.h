#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/tool/gis/terrain/TileCoordinate.h"

namespace ZKSmartTool {

class CesiumTerrainJob;
class CZKTLRestServ;

// Elevation images of a WMTS service around terrain tiles. Each image is
// fetched once per build, stored beside its tile as "<tile>.terrain.jpeg", and
// every image downloaded is deleted when the source is destroyed.
class WmtsDemSource
{
public:
    // Throws when the base address is no usable URI.
    WmtsDemSource(const std::wstring& baseUri, const std::wstring& layer);
    ~WmtsDemSource();
    WmtsDemSource(const WmtsDemSource&) = delete;
    WmtsDemSource& operator=(const WmtsDemSource&) = delete;

    // The images of the tile and its eight neighbours, rows from the south
    // (outer) and columns from the west (inner); an empty name where an image
    // could not be had. A neighbour outside the tile matrix (beyond a pole or
    // the antimeridian) is not requested. False when the tile's own image is missing.
    bool FetchDemImages(const CesiumTerrainJob& job, const ctb::TileCoordinate& tile,
                        std::vector<std::wstring>& names);

    // 129 x 129 heights, rows from north to south, of the tile and half a tile
    // around it; false when the tile's own image cannot be read. A neighbour
    // outside the tile matrix has no data: the edge of the tiles inside extends
    // over it. Another neighbour without an image counts as 0.
    static bool BuildDemHeights(const ctb::TileCoordinate& tile, const std::vector<std::wstring>& names,
                                std::vector<float>& heights);

    // Whether the EPSG:4326 matrix of the level (2^(level+1) columns from the
    // west, 2^level rows from the south) holds the tile.
    static bool InsideTileMatrix(int level, std::int64_t column, std::int64_t row);

    // The request path of one image.
    static std::wstring RequestPath(const std::wstring& layer, int level, std::int64_t column, std::int64_t row);

private:
    std::unique_ptr<CZKTLRestServ> m_client;
    std::wstring m_layer;
    std::vector<std::wstring> m_downloaded;
};

}  // namespace ZKSmartTool
