#pragma once

#include <cstdint>

#include "core/tool/gis/terrain/TileCoordinate.h"
#include "core/tool/gis/terrain/TileGrid.h"
#include "core/tool/gis/terrain/chunk/Bounds.h"

namespace ctb {

// Visits the tiles of an area level by level, from the highest level down to the
// lowest; within a level columns ascend (outer) and rows ascend (inner).
class GridIterator
{
public:
    GridIterator(const TileGrid& grid, const Bounds<double>& area, std::uint16_t highestLevel, std::uint16_t lowestLevel);

    const TileCoordinate& operator*() const { return current_; }
    GridIterator& operator++();
    bool Exhausted() const { return exhausted_; }

    // Number of tiles over all visited levels.
    std::uint64_t GetTileCount() const;

private:
    Bounds<unsigned int> LevelRange(std::uint16_t level) const;
    void StartLevel(std::uint16_t level);

    TileGrid grid_;
    std::uint16_t highestLevel_;
    std::uint16_t lowestLevel_;
    Bounds<double> area_;
    Bounds<unsigned int> range_;
    TileCoordinate current_;
    bool exhausted_ = false;
};

}  // namespace ctb
