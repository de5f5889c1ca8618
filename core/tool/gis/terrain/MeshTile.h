#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tool/gis/terrain/Tile.h"
#include "core/tool/gis/terrain/chunk/Bounds.h"
#include "core/tool/gis/terrain/chunk/Coordinate3D.h"

namespace ctb {

// A terrain tile as a triangle mesh: vertices in degrees and metres, three
// indices per triangle.
class MeshTile : public Tile
{
public:
    explicit MeshTile(const TileCoordinate& coordinate) : Tile(coordinate) {}

    std::vector<Coordinate3D<double>> vertices;
    std::vector<std::uint32_t> indices;

    // The tile's quantized-mesh-1.0 bytes.
    std::vector<unsigned char> EncodeQuantizedMesh() const;
    // Writes the tile as a quantized-mesh-1.0 file, replacing an existing one.
    // Throws CTBException "Failed to open file" or "Failed to close file".
    void WriteQuantizedMesh(const std::string& path) const;
};

}  // namespace ctb
