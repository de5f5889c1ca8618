/*
 * Walks the grid tiles an area touches and counts them. StartLevel looks up a level's index range
 * and puts the cursor on its lowest column and row; operator++ uses up that range before it starts
 * the next lower level. The walk and GetTileCount both take their ranges from LevelRange, so they
 * agree on the tiles.
 */
#include "core/tool/gis/terrain/GridIterator.h"

namespace ctb {

GridIterator::GridIterator(const TileGrid& grid, const Bounds<double>& area, std::uint16_t highestLevel,
                           std::uint16_t lowestLevel)
    : grid_(grid), highestLevel_(highestLevel), lowestLevel_(lowestLevel), area_(area)
{
    exhausted_ = highestLevel < lowestLevel;
    if (!exhausted_)
        StartLevel(highestLevel);
}

Bounds<unsigned int> GridIterator::LevelRange(std::uint16_t level) const
{
    using Axis = TileGrid::Axis;
    return Bounds<unsigned int>(grid_.TileIndex(area_.GetMinX(), level, Axis::X),
                                grid_.TileIndex(area_.GetMinY(), level, Axis::Y),
                                grid_.TileIndex(area_.GetMaxX(), level, Axis::X),
                                grid_.TileIndex(area_.GetMaxY(), level, Axis::Y));
}

void GridIterator::StartLevel(std::uint16_t level)
{
    range_ = LevelRange(level);
    current_ = TileCoordinate(level, range_.GetMinX(), range_.GetMinY());
}

GridIterator& GridIterator::operator++()
{
    if (exhausted_)
        return *this;
    if (current_.y < range_.GetMaxY()) {
        ++current_.y;
    } else if (current_.x < range_.GetMaxX()) {
        ++current_.x;
        current_.y = range_.GetMinY();
    } else if (current_.zoom > lowestLevel_) {
        StartLevel(current_.zoom - 1);
    } else {
        exhausted_ = true;
    }
    return *this;
}

std::uint64_t GridIterator::GetTileCount() const
{
    std::uint64_t count = 0;
    // An int can pass below a lowest level of 0 and end the loop; an unsigned counter would wrap
    // around.
    for (int level = highestLevel_; level >= lowestLevel_; --level) {
        const Bounds<unsigned int> range = LevelRange(static_cast<std::uint16_t>(level));
        // Both range ends are inclusive: columns 3 to 5 have width 2 but are 3 tiles.
        count += std::uint64_t(range.GetWidth() + 1) * (range.GetHeight() + 1);
    }
    return count;
}

}  // namespace ctb
