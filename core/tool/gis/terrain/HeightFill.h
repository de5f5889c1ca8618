#pragma once

#include <vector>

namespace ctb {

// Fills the samples of a size x size height grid (rows from north to south)
// that the raster does not cover, marked as NaN: each takes the nearest
// covered sample of its row, and rows without one the nearest filled row, so
// the area past a raster's edge continues its edge heights. A grid without a
// covered sample becomes 0.
void FillUncovered(std::vector<float>& heights, int size);

}  // namespace ctb
