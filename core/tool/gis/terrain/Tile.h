#pragma once

#include "core/tool/gis/terrain/TileCoordinate.h"

namespace ctb {

// Base of the tiles the tiler produces.
class Tile
{
public:
    explicit Tile(const TileCoordinate& coordinate) : coord_(coordinate) {}
    virtual ~Tile() = default;

    const TileCoordinate& GetCoordinate() const { return coord_; }

protected:
    TileCoordinate coord_;
};

}  // namespace ctb
