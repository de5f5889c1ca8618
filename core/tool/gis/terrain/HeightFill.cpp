#include "core/tool/gis/terrain/HeightFill.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ctb {
namespace {

// Sets each NaN of the `count` values `stride` apart to the nearest value that
// is not NaN, the first one on a tie; false when all are NaN.
bool fillLine(float* first, int count, std::ptrdiff_t stride)
{
    int previous = -1;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (std::isnan(first[i * stride]))
            continue;
        // The gap before: its first half from the previous value, the rest (or
        // all of it at the line's start) from this one.
        const int middle = previous < 0 ? -1 : (previous + i) / 2;
        for (int j = previous + 1; j <= middle; ++j)
            first[j * stride] = first[previous * stride];
        for (int j = middle + 1; j < i; ++j)
            first[j * stride] = first[i * stride];
        previous = i;
        any = true;
    }
    if (!any)
        return false;
    for (int j = previous + 1; j < count; ++j)
        first[j * stride] = first[previous * stride];
    return true;
}

}  // namespace

void FillUncovered(std::vector<float>& heights, int size)
{
    if (std::none_of(heights.begin(), heights.end(), [](float h) { return std::isnan(h); }))
        return;
    bool anyRow = false;
    for (int row = 0; row < size; ++row)
        anyRow = fillLine(heights.data() + std::ptrdiff_t(row) * size, size, 1) || anyRow;
    if (!anyRow) {
        std::fill(heights.begin(), heights.end(), 0.0f);
        return;
    }
    for (int column = 0; column < size; ++column)
        fillLine(heights.data() + column, size, size);
}

}  // namespace ctb
